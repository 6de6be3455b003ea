/*
 * Tests TextureAtlas. It parses the SubTexture elements of an atlas XML into named regions, frames
 * and rotation flags, and builds lookups and sorted name lists from them. It also supports adding,
 * replacing, removing and disposing. Atlases are built over 256 x 256 SizedTexture objects at a
 * chosen scale, so pixel values in the XML are divided by that scale. The CountingTexture subclass
 * records dispose calls, so the tests can see when the atlas releases its texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/textures/SubTexture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/XmlDocument.h"
#include "support/SizedTexture.h"

namespace {

using platform::Rectangle;
using platform::XmlDocument;
using vovuvuzo::SubTexture;
using vovuvuzo::TextureAtlas;

// Counts dispose calls instead of releasing anything, so a test can tell whether the atlas
// disposed its texture.
class CountingTexture : public testsupport::SizedTexture {
public:
    using SizedTexture::SizedTexture;
    void dispose() override { ++disposals; }
    int disposals = 0;
};

// Wraps the entries in a TextureAtlas root element, parses a new document on every call and builds
// the atlas over a 256 x 256 texture at the given scale.
std::shared_ptr<TextureAtlas> atlasOf(const std::string& entries, double scale = 1.0) {
    static std::vector<XmlDocument> documents;  // kept alive for the atlases' lifetime
    documents.push_back(XmlDocument::parse("<TextureAtlas imagePath=\"atlas.png\">" + entries + "</TextureAtlas>"));
    return std::make_shared<TextureAtlas>(std::make_shared<testsupport::SizedTexture>(256, 256, scale),
                                          documents.back().root());
}

void expectRect(const Rectangle* actual, const Rectangle& expected, const std::string& what) {
    ASSERT_NE(actual, nullptr) << what;
    EXPECT_EQ(*actual, expected) << what;
}

TEST(TextureAtlasTest, RegionsAndFramesAreReadInPointsOfTheTextureScale) {
    // Scale 2 halves every pixel value: x 2, y 4, 64 x 32 become 1, 2, 32 x 16, and the frame -6,
    // -2, 140 x 72 becomes -3, -1, 70 x 36.
    const auto atlas = atlasOf(
        "<SubTexture name=\"hero\" x=\"2\" y=\"4\" width=\"64\" height=\"32\"/>"
        "<SubTexture name=\"trimmed\" x=\"0\" y=\"0\" width=\"20\" height=\"10\" frameX=\"-6\" frameY=\"-2\" "
        "frameWidth=\"140\" frameHeight=\"72\"/>"
        "<Other name=\"ignored\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>",
        2.0);
    expectRect(atlas->getRegion("hero"), Rectangle(1, 2, 32, 16), "pixel values divided by the scale");
    const auto hero = atlas->getTexture("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_DOUBLE_EQ(hero->width(), 32);
    EXPECT_DOUBLE_EQ(hero->height(), 16);
    EXPECT_EQ(atlas->getFrame("hero"), nullptr) << "no frame attributes, no frame";
    expectRect(atlas->getFrame("trimmed"), Rectangle(-3, -1, 70, 36), "the frame is in points too");
    EXPECT_EQ(atlas->getTexture("ignored"), nullptr) << "only SubTexture elements are regions";
    // Lookups return the same cached sub-texture pointer, so identity can be compared.
    EXPECT_EQ(atlas->getTexture("hero"), hero) << "every lookup hands out the same sub-texture";
    EXPECT_EQ(std::static_pointer_cast<SubTexture>(hero)->parent(), atlas->texture());
    // The sub-texture's parent is the atlas texture, and it is not marked as owning it.
    EXPECT_FALSE(std::static_pointer_cast<SubTexture>(hero)->ownsParent());
}

TEST(TextureAtlasTest, FramesNeedPositiveWidthAndHeight) {
    struct Case {
        std::string attributes;
        std::optional<Rectangle> frame;
    };
    // A frame exists only when frameWidth and frameHeight are both above zero, so 0 or -1 drops
    // it. Missing frameX and frameY still give a frame with NaN offsets, since absent numbers read
    // as NaN.
    const std::vector<Case> cases = {
        {"frameX=\"-3\" frameY=\"-1\" frameWidth=\"70\" frameHeight=\"36\"", Rectangle(-3, -1, 70, 36)},
        {"frameX=\"0\" frameY=\"0\" frameWidth=\"0\" frameHeight=\"36\"", std::nullopt},
        {"frameX=\"0\" frameY=\"0\" frameWidth=\"70\" frameHeight=\"-1\"", std::nullopt},
        {"frameWidth=\"70\" frameHeight=\"36\"", Rectangle(NAN, NAN, 70, 36)},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto atlas = atlasOf("<SubTexture name=\"s\" x=\"0\" y=\"0\" width=\"64\" height=\"32\" " +
                                   c.attributes + "/>");
        const Rectangle* frame = atlas->getFrame("s");
        ASSERT_EQ(frame != nullptr, c.frame.has_value());
        if (frame) {
            EXPECT_DOUBLE_EQ(frame->width, c.frame->width);
            EXPECT_DOUBLE_EQ(frame->height, c.frame->height);
            EXPECT_EQ(std::isnan(frame->x), std::isnan(c.frame->x)) << "a missing frameX reads as NaN";
        }
    }
}

TEST(TextureAtlasTest, RotationIsTrueOnlyForTheWordTrue) {
    // Any case of the whole word true counts. The values 1 and yes do not, nor does the word with
    // extra letters or a leading space.
    for (const auto& [value, rotated] : std::vector<std::pair<std::string, bool>>{
             {"true", true}, {"TRUE", true}, {"True", true}, {"1", false}, {"yes", false}, {"", false},
             {"truee", false}, {" true", false}}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(TextureAtlas::parseBool(value), rotated);
        const auto atlas = atlasOf("<SubTexture name=\"r\" x=\"0\" y=\"0\" width=\"8\" height=\"4\" rotated=\"" +
                                   value + "\"/>");
        EXPECT_EQ(atlas->getRotation("r"), rotated);
    }
    // An unknown name reads as not rotated rather than failing.
    EXPECT_FALSE(atlasOf("")->getRotation("unknown"));
}

TEST(TextureAtlasTest, MissingNumbersGiveNaNRegionsThatAreStillStored) {
    // x is not a number and width is missing; both become NaN, yet the entry is kept and returned.
    const auto atlas = atlasOf("<SubTexture name=\"n\" x=\"abc\" y=\"1\" height=\"2\"/>");
    const Rectangle* region = atlas->getRegion("n");
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(std::isnan(region->x));
    EXPECT_TRUE(std::isnan(region->width));
    EXPECT_DOUBLE_EQ(region->height, 2);
}

TEST(TextureAtlasTest, NamesAreSortedWithoutRegardToCaseAndFilteredByPrefix) {
    // The names are given out of order in the XML, so the expected lists prove sorting.
    const auto atlas = atlasOf(
        "<SubTexture name=\"b\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
        "<SubTexture name=\"run_02\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
        "<SubTexture name=\"A\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
        "<SubTexture name=\"xrun_01\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
        "<SubTexture name=\"c\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
        "<SubTexture name=\"run_01\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>");
    // Sorting ignores case, so A comes before b. The prefix must match at the start, which leaves
    // xrun_01 out of the run_ list.
    EXPECT_EQ(atlas->getNames(), (std::vector<std::string>{"A", "b", "c", "run_01", "run_02", "xrun_01"}));
    EXPECT_EQ(atlas->getNames("run_"), (std::vector<std::string>{"run_01", "run_02"}));
    EXPECT_TRUE(atlas->getNames("zzz").empty());

    // The nullptr already in the array shows that results are appended after existing entries, in
    // sorted name order.
    std::vector<std::shared_ptr<vovuvuzo::Texture>> textures = {nullptr};
    auto& returned = atlas->getTextures("run_", textures);
    EXPECT_EQ(&returned, &textures) << "getTextures appends to the caller's array and returns it";
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[1], atlas->getTexture("run_01"));
    EXPECT_EQ(textures[2], atlas->getTexture("run_02"));

    std::vector<std::string> names = {"kept"};
    atlas->getNames("c", names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "c"})) << "getNames appends too";

    atlas->addRegion("B2", Rectangle(0, 0, 1, 1));
    atlas->removeRegion("c");
    // b sorts before B2 because case is ignored and a name that is a prefix of another comes
    // first.
    EXPECT_EQ(atlas->getNames(), (std::vector<std::string>{"A", "b", "B2", "run_01", "run_02", "xrun_01"}))
        << "the name cache is rebuilt after adding and removing";
}

TEST(TextureAtlasTest, AddingUnderAnExistingNameReplacesWithoutBreakingTheOldTexture) {
    const auto atlas = atlasOf("<SubTexture name=\"s\" x=\"0\" y=\"0\" width=\"64\" height=\"32\"/>");
    const auto old = std::static_pointer_cast<SubTexture>(atlas->getTexture("s"));
    const Rectangle frame(-1, -1, 12, 12);
    // Adding under the existing name s with a new region, frame and rotation makes a new
    // sub-texture for that name.
    atlas->addRegion("s", Rectangle(16, 16, 10, 10), &frame, true);
    const auto replacement = std::static_pointer_cast<SubTexture>(atlas->getTexture("s"));
    EXPECT_NE(replacement, old);
    EXPECT_EQ(replacement->region(), Rectangle(16, 16, 10, 10));
    expectRect(atlas->getFrame("s"), frame, "the new entry's frame");
    EXPECT_TRUE(atlas->getRotation("s"));
    EXPECT_EQ(old->region(), Rectangle(0, 0, 64, 32)) << "the replaced sub-texture keeps its region";
    // The old matrix still scales u by the old width over the atlas width, 64/256 = 0.25.
    EXPECT_DOUBLE_EQ(old->transformationMatrix().a, 0.25) << "and still maps into the atlas texture";
}

TEST(TextureAtlasTest, RemovingAndDisposingTouchOnlyWhatTheyShould) {
    auto texture = std::make_shared<CountingTexture>(128, 128);
    TextureAtlas atlas(texture);
    atlas.addRegion("a", Rectangle(0, 0, 8, 8));
    // Removing an unknown name changes nothing and does not throw.
    atlas.removeRegion("unknown");
    atlas.removeRegion("a");
    EXPECT_EQ(atlas.getTexture("a"), nullptr);
    EXPECT_EQ(atlas.getRegion("a"), nullptr);
    EXPECT_EQ(texture->disposals, 0) << "removing a region leaves the atlas texture alone";
    atlas.dispose();
    EXPECT_EQ(texture->disposals, 1) << "dispose releases the atlas texture";
}

}  // namespace
