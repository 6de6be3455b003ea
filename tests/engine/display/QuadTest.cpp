/*
 * Tests for Quad and Image covering construction, the tint and one-colour flags, bounds in several
 * coordinate spaces, how an Image takes its size and texture coordinates from its texture,
 * alpha-mode changes and smoothing names. Most checks read what would actually be drawn. They copy
 * the object's vertices into a four-vertex VertexData with copyVertexDataTo, then read single
 * vertices through positionOf and texCoordsOf.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/textures/SubTexture.h"
#include "engine/utils/VertexData.h"
#include "platform/util/Error.h"
#include "support/SizedTexture.h"

namespace {

using platform::Point;
using platform::Rectangle;
using testsupport::SizedTexture;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::SubTexture;
using vovuvuzo::VertexData;

// Returns one vertex's position as a value, so a test can compare it in a single expression.
Point positionOf(const VertexData& data, int vertex) {
    Point point;
    data.getPosition(vertex, point);
    return point;
}

// Same as positionOf, but for texture coordinates, which are in the texture's 0 to 1 space.
Point texCoordsOf(const VertexData& data, int vertex) {
    Point point;
    data.getTexCoords(vertex, point);
    return point;
}

// A new Quad is white, untinted and premultiplied. Its vertex 3 sits at (width, height) and vertex
// 1 at (width, 0).
TEST(QuadTest, ConstructionSetsCornersColourAndTint) {
    const Quad white(100, 50);
    EXPECT_EQ(white.color(), 0xFFFFFFu);
    EXPECT_FALSE(white.tinted());
    EXPECT_TRUE(white.premultipliedAlpha());
    // Four vertices, one for each corner of the quad.
    VertexData copy(4);
    white.copyVertexDataTo(copy);
    EXPECT_EQ(positionOf(copy, 3), Point(100, 50));
    EXPECT_EQ(positionOf(copy, 1), Point(100, 0));
    EXPECT_TRUE(Quad(100, 50, 0xFF0000).tinted());
    // Only a zero side is refused. A negative width is kept as given.
    EXPECT_NO_THROW(Quad(-10, 10)) << "negative sizes are accepted";
    // Each pair has exactly one zero side, so each branch of the size check is tried on its own.
    for (const auto& size : {std::pair{0.0, 10.0}, std::pair{10.0, 0.0}}) {
        try {
            Quad(size.first, size.second);
            ADD_FAILURE() << "a quad of zero size was made";
        } catch (const platform::ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Invalid size: width and height must not be zero");
        }
    }
}

// Whether the colours matter, and whether the four vertices share one colour and alpha, which the
// batches trust instead of comparing the vertices.
TEST(QuadTest, TintAndOneColourFollowColoursAndAlphas) {
    // The steps run in order on one quad, so each expectation depends on the state the earlier
    // steps left behind.
    struct Step {
        const char* name;
        std::function<void(Quad&)> change;
        bool tinted;
        bool oneColor;
    };
    // For example, "white at alpha 0.5" stays tinted because the object alpha is still 0.5. "red
    // keeps vertex 2 apart" shows that setColor changes colours but leaves a per-vertex alpha as
    // it was.
    const std::vector<Step> steps = {
        {"red", [](Quad& q) { q.setColor(0xFF0000); }, true, true},
        {"white again", [](Quad& q) { q.setColor(0xFFFFFF); }, false, true},
        {"object alpha 0.5", [](Quad& q) { q.setAlpha(0.5); }, true, true},
        {"white at alpha 0.5 stays tinted", [](Quad& q) { q.setColor(0xFFFFFF); }, true, true},
        {"object alpha 1", [](Quad& q) { q.setAlpha(1.0); }, false, true},
        {"vertex 2 half transparent", [](Quad& q) { q.setVertexAlpha(2, 0.5); }, true, false},
        {"red keeps vertex 2 apart", [](Quad& q) { q.setColor(0xFF0000); }, true, false},
        {"white keeps vertex 2 apart", [](Quad& q) { q.setColor(0xFFFFFF); }, true, false},
        {"vertex 2 opaque", [](Quad& q) { q.setVertexAlpha(2, 1.0); }, false, true},
        {"vertex 1 blue", [](Quad& q) { q.setVertexColor(1, 0x0000FF); }, true, false},
        {"vertex 0 white while vertex 1 is blue", [](Quad& q) { q.setVertexColor(0, 0xFFFFFF); }, true, false},
        {"vertex 1 white", [](Quad& q) { q.setVertexColor(1, 0xFFFFFF); }, false, true},
        {"vertex 3 green", [](Quad& q) { q.setVertexColor(3, 0x00FF00); }, true, false},
        {"all green", [](Quad& q) { q.setColor(0x00FF00); }, true, true},
    };
    Quad quad(10, 10);
    EXPECT_TRUE(quad.oneColor());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(quad);
        EXPECT_EQ(quad.tinted(), step.tinted);
        EXPECT_EQ(quad.oneColor(), step.oneColor);
    }
    // setNumber by name must reach the quad's own setAlpha, or the tint flag would not be updated.
    quad.setNumber("alpha", 0.25);
    EXPECT_TRUE(quad.tinted()) << "alpha set by name goes through the quad's setter";
}

// The quad is parented so its bounds can be asked for in the parent's space as well as its own.
TEST(QuadTest, BoundsInOwnParentAndRotatedSpaces) {
    const auto parent = std::make_shared<vovuvuzo::Sprite>();
    const auto quad = std::make_shared<Quad>(100, 50);
    parent->addChild(quad);
    Rectangle bounds;
    EXPECT_EQ(quad->getBounds(quad.get(), bounds), Rectangle(0, 0, 100, 50));
    quad->setX(10);
    quad->setPivotX(50);
    // With x=10, pivot 50 and scaleX -1, local x maps to 10-(x-50). So 0 goes to 60 and 100 goes
    // to -40, giving left -40 and width 100.
    quad->setScaleX(-1);
    EXPECT_EQ(quad->getBounds(parent.get(), bounds), Rectangle(-40, 0, 100, 50)) << "mirrored about the pivot";
    quad->setScaleX(1);
    quad->setPivotX(0);
    // A quarter turn with pivot 0 maps (x, y) to (10-y, x). For y from 0 to 50 that gives x from
    // -40 to 10, so width 50 and height 100.
    quad->setRotation(std::numbers::pi / 2);
    quad->getBounds(parent.get(), bounds);
    EXPECT_NEAR(bounds.x, -40, 1e-9);
    EXPECT_NEAR(bounds.width, 50, 1e-9);
    EXPECT_NEAR(bounds.height, 100, 1e-9);
}

// The region is 60x50 at (10,20) in a 128x128 texture, and the frame is 64x64 at (-2,-7). Bounds
// follow the frame, while the drawn quad is moved by (2,7) to cover only the region.
TEST(ImageTest, SizeComesFromTheFrameOrTheTexture) {
    const auto root = std::make_shared<SizedTexture>(128, 128);
    const Rectangle region(10, 20, 60, 50);
    const Rectangle frame(-2, -7, 64, 64);
    const Image trimmed(std::make_shared<SubTexture>(root, &region, false, &frame));
    Rectangle bounds;
    EXPECT_EQ(trimmed.getBounds(&trimmed, bounds), Rectangle(0, 0, 64, 64));
    VertexData drawn(4);
    trimmed.copyVertexDataTo(drawn);
    EXPECT_EQ(positionOf(drawn, 0), Point(2, 7)) << "the drawn quad is moved onto the trimmed pixels";
    // Vertex 3 is (2+60, 7+50). Its texture coordinate is ((10+60)/128, (20+50)/128).
    EXPECT_EQ(positionOf(drawn, 3), Point(62, 57));
    EXPECT_EQ(texCoordsOf(drawn, 3), Point(70.0 / 128, 70.0 / 128));

    try {
        Image image(nullptr);
        ADD_FAILURE() << "an image without a texture was made";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Texture cannot be null");
    }
}

// Each sub-texture covers half of a 100x100 root, so image coordinates are squeezed into 0..0.5 or
// 0.5..1 horizontally.
TEST(ImageTest, TexCoordsAndTextureChangesRebuildTheDrawnVertices) {
    const auto root = std::make_shared<SizedTexture>(100, 100);
    const Rectangle left(0, 0, 50, 100);
    const Rectangle right(50, 0, 50, 100);
    Image image(std::make_shared<SubTexture>(root, &left));
    VertexData drawn(4);
    image.copyVertexDataTo(drawn);
    EXPECT_EQ(texCoordsOf(drawn, 1), Point(0.5, 0));
    // Image coordinates stay in the image's own 0 to 1 space. Only the drawn copy passes through
    // the sub-texture, so 0.5 becomes 0.5*0.5 = 0.25.
    image.setTexCoordsTo(1, 0.5, 0);
    EXPECT_EQ(image.getTexCoords(1), Point(0.5, 0)) << "the image keeps its own coordinates";
    image.copyVertexDataTo(drawn);
    EXPECT_EQ(texCoordsOf(drawn, 1), Point(0.25, 0)) << "the texture maps them again after a change";

    // The right half starts at u=0.5, so vertex 0 is drawn at (0.5, 0).
    image.setTexture(std::make_shared<SubTexture>(root, &right));
    image.copyVertexDataTo(drawn);
    EXPECT_EQ(texCoordsOf(drawn, 0), Point(0.5, 0));
    EXPECT_THROW(image.setTexture(nullptr), platform::ArgumentError);

    // The image keeps its 50x100 size until readjustSize is called, which then takes the 30x20
    // texture's size.
    image.setTexture(std::make_shared<SizedTexture>(30, 20));
    EXPECT_EQ(image.bounds(), Rectangle(0, 0, 50, 100)) << "a new texture keeps the size";
    image.readjustSize();
    EXPECT_EQ(image.bounds(), Rectangle(0, 0, 30, 20));
}

TEST(ImageTest, TextureAlphaModeConvertsTheColours) {
    // The last SizedTexture argument sets the texture's alpha mode, as premultipliedAlpha() shows
    // after the switch.
    Image image(std::make_shared<SizedTexture>(10, 10, 1.0, true));
    image.setVertexAlpha(0, 0.5);
    image.setVertexColor(0, 0x804020);
    // The mode changes from premultiplied to not premultiplied. The stored vertex colour and alpha
    // must come back unchanged through the conversion.
    image.setTexture(std::make_shared<SizedTexture>(10, 10, 1.0, false));
    EXPECT_FALSE(image.premultipliedAlpha());
    EXPECT_EQ(image.getVertexColor(0), 0x804020u) << "the colour survives the change of alpha mode";
    EXPECT_DOUBLE_EQ(image.getVertexAlpha(0), 0.5);
}

// The default is "bilinear". An unknown name throws and leaves the previous mode in place.
TEST(ImageTest, SmoothingAcceptsOnlyKnownNames) {
    Image image(std::make_shared<SizedTexture>(10, 10));
    EXPECT_EQ(image.smoothing(), "bilinear");
    image.setSmoothing("none");
    EXPECT_EQ(image.smoothing(), "none");
    try {
        image.setSmoothing("cubic");
        ADD_FAILURE() << "accepted an unknown smoothing";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Invalid smoothing mode: cubic");
    }
    EXPECT_EQ(image.smoothing(), "none");
}

}  // namespace
