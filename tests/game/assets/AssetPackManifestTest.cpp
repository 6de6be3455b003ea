// The generated asset pack loaded as the game loads it: the folders "textures/4x", "data" and "pe"
// of the application directory through the asset manager at scale 2, on a headless engine; its
// names resolved through the texture router and its boards cooked by the board reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/display/Quad.h"
#include "engine/events/Event.h"
#include "engine/particles/PDParticleSystem.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/Texture.h"
#include "game/assets/AssetPackTestSupport.h"
#include "platform/fs/File.h"
#include "platform/geom/Rectangle.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/XmlDocument.h"
#include "support/AssetPack.h"
#include "support/MainLoopWaits.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/textures/TextureRouter.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltImage.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace {

using packtest::requiredTextures;
using packtest::textureName;
using vovuvuzo::AssetManager;

// Loads the pack once for the whole suite; every test reads the same manager, engine, trace
// capture and error list through these static members.
class LoadedPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = std::make_unique<testsupport::AssetPackDirectory>();
        engine = std::make_unique<testsupport::TestEngine>();
        traces = std::make_unique<testsupport::TraceCapture>();
        // Built before listeners and queue; 2.0 is the scale at which textures are loaded.
        manager = std::make_shared<AssetManager>(2.0);
        // Each IO_ERROR or PARSE_ERROR the manager dispatches is kept as "type data", so the first
        // test can show what failed.
        for (const auto type : {vovuvuzo::Event::IO_ERROR, vovuvuzo::Event::PARSE_ERROR}) {
            manager->addEventListener(type, vovuvuzo::EventListener::of([](vovuvuzo::Event& event) {
                                          loadErrors.push_back(event.type() + " " + event.data().toString());
                                      }));
        }
        const platform::File application = platform::File::applicationDirectory();
        manager->enqueue(application.resolvePath("textures/4x"), application.resolvePath("data"),
                         application.resolvePath("pe"));
        bool loaded = false;
        // loaded turns true only when progress reaches exactly 1.0; runUntil waits for that, and
        // its result is kept in finished, which the first test expects true.
        manager->loadQueue([&loaded](double ratio) { loaded = ratio == 1.0; });
        finished = testsupport::runUntil([&loaded] { return loaded; });
    }

    // Released in the reverse order of creation, the manager first. The error list is cleared
    // because static members outlive the suite.
    static void TearDownTestSuite() {
        manager.reset();
        traces.reset();
        engine.reset();
        directory.reset();
        loadErrors.clear();
    }

    // The tests compare these pointers with what the router returns, so the router must hand back
    // the very object the manager holds.
    static std::shared_ptr<vovuvuzo::Texture> texture(const std::string& name) { return manager->getTexture(name); }

    static inline std::unique_ptr<testsupport::AssetPackDirectory> directory;
    static inline std::unique_ptr<testsupport::TestEngine> engine;
    static inline std::unique_ptr<testsupport::TraceCapture> traces;
    static inline std::shared_ptr<AssetManager> manager;
    static inline std::vector<std::string> loadErrors;
    static inline bool finished = false;
};

TEST_F(LoadedPack, LoadsToTheEndWithoutErrorsOrSkippedDescriptions) {
    EXPECT_TRUE(finished);
    // Gtest builds the streamed message only on failure, so front() is reached only when the list
    // holds an error.
    EXPECT_TRUE(loadErrors.empty()) << loadErrors.front();
    for (const std::string& line : traces->lines()) {
        // These texts are treated as a skipped description even when no error event was
        // dispatched.
        EXPECT_EQ(line.find("Cannot create"), std::string::npos) << line;
        EXPECT_EQ(line.find("Could not parse"), std::string::npos) << line;
    }
}

TEST_F(LoadedPack, EveryTextureResolvesThroughTheRouterInEachLocaleWithoutAMiss) {
    for (const bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese locale" : "English locale");
        // init switches the router to one locale; the inner loop skips lookups made for the other
        // locale.
        yolt::TextureRouter::init(manager, chinese);
        // Captures only traces written during this locale's lookups; a miss may be logged without
        // a null result, so every line counts as a failure.
        const testsupport::TraceCapture misses;
        for (const packtest::Lookup& lookup : packtest::everyLookup()) {
            if (lookup.chineseLocale != chinese) continue;
            // Traced through textureName: in English, frame 3 of GameEndPanel_rate_play_name must
            // be the manager's GameEndPanel_rate_play_name_en0003, and GameEnd_Title must be
            // GameEnd_Title_en.
            EXPECT_EQ(yolt::getTexture(lookup.logicalName, lookup.frame), texture(lookup.textureName))
                << lookup.logicalName << " frame " << lookup.frame;
            EXPECT_TRUE(yolt::TextureRouter::getTextureInfo(lookup.logicalName)) << lookup.logicalName;
        }
        for (const std::string& line : misses.lines()) ADD_FAILURE() << line;
    }
    // Leaves the router without assets, so no later test relies on the locale set last here.
    yolt::TextureRouter::setAssets(nullptr);
}

// A screen declaring exactly the entries of one board: an object for each placed entry, a cover
// for each cover entry, and an empty field for each text field the board creates.
class BoardScreen : public yolt::YoltCook {
public:
    // Placed entries start as a 10 by 10 quad and covers as an empty YoltCover. Text entries get
    // no object, so their field stays null until cooking stores one through the setter.
    explicit BoardScreen(const packtest::Board& board) {
        for (const auto& [name, kind] : board.entries) {
            if (kind == packtest::Kind::Placed) mFields[name] = std::make_shared<vovuvuzo::Quad>(10.0, 10.0);
            if (kind == packtest::Kind::Cover) mFields[name] = std::make_shared<yolt::YoltCover>();
            // Getter and setter capture the entry name by value and cast the cook back to this
            // screen to reach mFields.
            mTable[name] = yolt::BoardField{
                [name](YoltCook& screen) { return static_cast<BoardScreen&>(screen).mFields[name]; },
                [name](YoltCook& screen, std::shared_ptr<vovuvuzo::DisplayObject> value) {
                    static_cast<BoardScreen&>(screen).mFields[name] = std::move(value);
                }};
        }
    }

    // operator[] inserts a null pointer for a name never set, which the test then fails on.
    std::shared_ptr<vovuvuzo::DisplayObject> field(const std::string& name) { return mFields[name]; }

protected:
    // Hands the cook the getters and setters built in the constructor, keyed by entry name.
    const yolt::BoardFieldTable& boardFields() const override { return mTable; }

private:
    std::map<std::string, std::shared_ptr<vovuvuzo::DisplayObject>> mFields;
    yolt::BoardFieldTable mTable;
};

TEST_F(LoadedPack, EveryBoardFillsItsScreenWithoutATrace) {
    // The cook's data is static and loaded here at scale 2; it is cleared at the end of the test
    // so later tests start without a layout.
    yolt::YoltCook::importData(manager->getXml("layout"), 2);
    for (const packtest::Board& board : packtest::boards()) {
        SCOPED_TRACE(board.name);
        // A fresh screen for each board, so objects cooked for one board cannot satisfy another.
        BoardScreen screen(board);
        // Only traces written while this board cooks are captured, and each one fails the test.
        const testsupport::TraceCapture traces;
        screen.cookXML(board.name);
        for (const std::string& line : traces.lines()) ADD_FAILURE() << line;
        for (const auto& [name, kind] : board.entries) {
            const auto object = screen.field(name);
            ASSERT_NE(object, nullptr) << name;
            if (kind == packtest::Kind::Cover) {
                // A cover gets only a position and a size, so it must stay unattached yet measure
                // at least a point each way.
                EXPECT_EQ(object->parent(), nullptr) << name << ": a cover is never shown";
                EXPECT_GE(object->width(), 1.0) << name;
                EXPECT_GE(object->height(), 1.0) << name;
            } else {
                EXPECT_EQ(object->parent(), &screen) << name;
            }
            if (kind == packtest::Kind::Text) {
                // Text entries began null, so a YoltTextfield here was created by the board and
                // stored through the setter.
                EXPECT_NE(std::dynamic_pointer_cast<yolt::YoltTextfield>(object), nullptr) << name;
            }
        }
    }
    yolt::YoltCook::importData(nullptr, 0);
}

// The widest run of fully transparent pixel columns inside the region, not touching its edges:
// the gap a label leaves for a number. Its centre, in pixels from the region's left edge.
double gapCentre(const platform::BitmapData& atlas, const packtest::AtlasRegion& region) {
    // bestStart and bestLength hold the widest clear run so far. runStart is the column after the
    // last opaque one, and stays 0 until an opaque column is seen.
    std::uint32_t bestStart = 0;
    std::uint32_t bestLength = 0;
    std::uint32_t runStart = 0;
    for (std::uint32_t column = 0; column < region.size.width; ++column) {
        bool clear = true;
        // A column is clear when every pixel has alpha 0 in the top byte of its 32-bit value;
        // scanning stops at the first opaque pixel.
        for (std::uint32_t row = 0; row < region.size.height && clear; ++row) {
            clear = atlas.getPixel32(static_cast<int>(region.x + column), static_cast<int>(region.y + row)) >> 24 == 0;
        }
        if (!clear) {
            runStart = column + 1;
        } else if (runStart > 0 && column + 1 - runStart > bestLength) {
            bestStart = runStart;
            bestLength = column + 1 - runStart;
        }
    }
    // Start plus half the length, so that example gives 5; with no qualifying run the result is 0.
    return bestStart + bestLength / 2.0;
}

TEST_F(LoadedPack, TheBeatPercentageSitsInTheGapOfItsLabelInBothLocales) {
    const auto layout = manager->getXml("layout");
    platform::XmlElement label;
    platform::XmlElement cover;
    for (const platform::XmlElement board : layout->root().children("board")) {
        if (board.attributeOr("name") != "GameEndPanel") continue;
        for (const platform::XmlElement entry : board.children("sp")) {
            if (entry.attributeOr("name") == "rate_play_label") label = entry;
            if (entry.attributeOr("name") == "next_need_num") cover = entry;
        }
    }
    ASSERT_TRUE(label && cover);
    // The cover's x and width are half points, so its centre is (x + width / 2) / 2 points: x 300
    // and width 80 give 170.
    const double coverCentre = (std::stod(cover.attributeOr("x")) + std::stod(cover.attributeOr("width")) / 2.0) / 2.0;
    for (const bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "Chinese locale" : "English locale");
        yolt::TextureRouter::init(manager, chinese);
        // As the end panel shows it: anchored at its centre, at the board's position.
        yolt::YoltImage image("GameEndPanel_rate_play_label", -1);
        image.setAlignFactor(0.5, 0.5);
        // Anchored at its centre and moved to the board's x, converted from half points to points;
        // y is left alone because only horizontal positions are compared.
        image.setX(std::stod(label.attributeOr("x")) / 2.0);
        platform::Rectangle bounds;
        // bounds.x is the image's left edge, to which the gap's offset is added.
        image.getBounds(nullptr, bounds);
        const packtest::AtlasRegion region =
            packtest::atlasRegion(packtest::textureName("GameEndPanel_rate_play_label", !chinese, -1));
        const auto atlas = platform::ImageDecoder::decode(packtest::readFile(region.picture));
        // The gap centre in pixels is halved to points and added to the label's left edge.
        const double gap = bounds.x + gapCentre(*atlas, region) / 2.0;
        EXPECT_NEAR(gap, coverCentre, 1.0) << "the number is drawn off the gap of its label";
    }
    yolt::TextureRouter::setAssets(nullptr);
}

TEST_F(LoadedPack, HoldsNoTextureTheGameNeverAsksFor) {
    std::set<std::string> expected;
    for (const packtest::Lookup& lookup : packtest::everyLookup()) expected.insert(lookup.textureName);
    for (const std::string& name : manager->getTextureNames()) {
        // Particle pictures are not among the lookups; the effects test checks them by name.
        if (name.starts_with("pe_")) continue;
        EXPECT_TRUE(expected.contains(name)) << "unexpected texture " << name;
    }
}

TEST_F(LoadedPack, TheTextureRouterListsEveryLogicalNameOnce) {
    const auto router = manager->getXml("texture_router");
    ASSERT_NE(router, nullptr);
    std::multiset<std::string> listed;
    // Names from every textures element are collected in a multiset, so a name repeated anywhere
    // in the router makes the comparison fail.
    for (const platform::XmlElement textures : router->root().children("textures")) {
        for (const platform::XmlElement entry : textures.children("texture")) listed.insert(entry.attributeOr("name"));
    }
    std::multiset<std::string> required;
    for (const auto& texture : requiredTextures()) required.insert(texture.name);
    EXPECT_EQ(listed, required);
}

TEST_F(LoadedPack, SizesThePlayAndTheScreensRelyOnHold) {
    struct Size {
        const char* name;
        double width;
        double height;
    };
    // Sizes in points at scale 2.
    for (const Size& size : {Size{"character_chicken_body_1", 58.0, 50.0}, Size{"block_wind_bg", 60.0, 400.0},
                             Size{"GameView_Scene0001", 501.0, 667.0}, Size{"SplashPanel_BG", 501.0, 667.0}}) {
        const auto picture = texture(size.name);
        ASSERT_NE(picture, nullptr) << size.name;
        EXPECT_DOUBLE_EQ(picture->width(), size.width) << size.name;
        EXPECT_DOUBLE_EQ(picture->height(), size.height) << size.name;
    }
    for (const char* icon : {"powerup_up", "powerup_down", "powerup_gravity", "powerup_gravity_off"}) {
        ASSERT_NE(texture(icon), nullptr) << icon;
        // The obstacle block is 60 wide, as block_wind_bg above must be.
        EXPECT_LE(texture(icon)->width(), 60.0) << icon << " would widen the obstacle beyond its block";
    }
    for (const char* font : {"font_little_red", "font_little_yellow"}) {
        // Frame 10, named with suffix 0010, is the reference each frame from 1 to 9 must match in
        // width and height.
        const auto zero = texture(textureName(font, false, 10));
        ASSERT_NE(zero, nullptr) << font;
        for (int frame = 1; frame <= 9; ++frame) {
            const auto digit = texture(textureName(font, false, frame));
            ASSERT_NE(digit, nullptr) << font << frame;
            EXPECT_EQ(digit->width(), zero->width()) << font << " frame " << frame;
            EXPECT_EQ(digit->height(), zero->height()) << font << " frame " << frame;
        }
    }
    EXPECT_GT(texture("scene_blue_cloud")->width(), 0.0) << "the cloud strip's spacing is its width";
}

TEST_F(LoadedPack, NoPictureFileExceedsTheTextureSizeLimit) {
    for (const char* folder : {"textures/4x", "pe"}) {
        // Files are read straight from disk, and only their PNG headers are examined.
        for (const auto& entry : std::filesystem::directory_iterator(packtest::packFile(folder))) {
            if (entry.path().extension() != ".png") continue;
            const packtest::PngSize size = packtest::pngSize(packtest::readFile(entry.path()));
            // A zero width means the file was shorter than 24 bytes, so no size was read.
            EXPECT_GT(size.width, 0u) << entry.path();
            EXPECT_LE(size.width, 2048u) << entry.path();
            EXPECT_LE(size.height, 2048u) << entry.path();
        }
    }
}

TEST_F(LoadedPack, TheScoreFontRegistersWithEveryDigitOnOneLine) {
    const auto font = vovuvuzo::TextField::getBitmapFont("font_score");
    ASSERT_NE(font, nullptr);
    const vovuvuzo::BitmapChar* const zero = font->getChar('0');
    ASSERT_NE(zero, nullptr);
    for (char digit = '0'; digit <= '9'; ++digit) {
        const vovuvuzo::BitmapChar* const glyph = font->getChar(digit);
        ASSERT_NE(glyph, nullptr) << digit;
        EXPECT_GT(glyph->xAdvance(), 0.0) << digit;
        // Every digit has the height of '0', and that height fits in the font's line height.
        EXPECT_EQ(glyph->height(), zero->height()) << digit;
    }
    EXPECT_LE(zero->height(), font->lineHeight());
}

TEST_F(LoadedPack, EachEffectBuildsAParticleSystemFromEveryParameterWithBothBlendFactors) {
    // Each must be a child element of the effect's root; the names are compared as written,
    // capitals included.
    static const char* const PARAMETERS[] = {
        "sourcePositionVariance", "gravity", "emitterType", "maxParticles", "particleLifeSpan",
        "particleLifespanVariance", "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
        "FinishParticleSizeVariance", "angle", "angleVariance", "rotationStart", "rotationStartVariance",
        "rotationEnd", "rotationEndVariance", "speed", "speedVariance", "radialAcceleration", "radialAccelVariance",
        "tangentialAcceleration", "tangentialAccelVariance", "maxRadius", "maxRadiusVariance", "minRadius",
        "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance", "startColor", "startColorVariance",
        "finishColor", "finishColorVariance", "blendFuncSource", "blendFuncDestination"};
    // Maps the value attribute as written to the factor name the particle system reports; at()
    // throws std::out_of_range for any other value, which fails the test.
    static const std::map<std::string, std::string> FACTORS{
        {"0", "zero"}, {"1", "one"}, {"770", "sourceAlpha"}, {"771", "oneMinusSourceAlpha"}};
    for (const char* effect : {"tail", "hit", "model_shift"}) {
        const std::string name = std::string("pe_") + effect;
        const auto config = manager->getXml(name);
        ASSERT_NE(config, nullptr) << name;
        ASSERT_NE(texture(name), nullptr) << name;
        for (const char* parameter : PARAMETERS) {
            EXPECT_TRUE(config->root().child(parameter)) << name << " lacks " << parameter;
        }
        // Built from the same XML and texture the manager loaded, as the game builds an effect.
        const vovuvuzo::PDParticleSystem system(config->root(), texture(name));
        EXPECT_EQ(system.blendFactorSource(),
                  FACTORS.at(config->root().child("blendFuncSource").attributeOr("value")))
            << name;
        EXPECT_EQ(system.blendFactorDestination(),
                  FACTORS.at(config->root().child("blendFuncDestination").attributeOr("value")))
            << name;
        EXPECT_GT(system.maxNumParticles(), 0) << name;
        EXPECT_LE(system.maxNumParticles(), 100) << name;
        // The longest life a particle can get, lifespan plus its variance, must stay under 0.6.
        EXPECT_LT(system.lifespan() + system.lifespanVariance(), 0.6) << name;
    }
}

}  // namespace
