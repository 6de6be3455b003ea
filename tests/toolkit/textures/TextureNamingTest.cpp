/*
 * Tests how toolkit texture names are resolved. Some names take an English suffix outside the
 * Chinese setting, and a frame index is added as four padded digits. Lookups go through the assets
 * that ToolkitAssets installs for the chosen language. A miss is traced and answered with a fresh
 * placeholder that is never registered and whose GPU texture is released once nobody holds it.
 * Other checks cover the English pivot shift in getImage, the error raised before the router has
 * assets, and texture info read from the router's XML document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "platform/app/Trace.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/gpu/TextureBase.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"
#include "support/ErrorMessage.h"
#include "support/TestEngine.h"
#include "support/ToolkitAssets.h"
#include "support/TraceCapture.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/textures/TextureRouter.h"

using testsupport::ToolkitAssets;
using yolt::TextureRouter;

namespace {

// Reads pixel (0, 0) of the first mip level recorded by the recording context. It answers 0 when
// nothing was uploaded, which makes a missing upload fail the colour checks.
std::uint32_t firstPixel(const vovuvuzo::Texture& texture) {
    const platform::RecordedImage* level = platform::RecordingContext3D::textureLevel(*texture.base(), 0);
    return level ? level->pixel(0, 0) : 0;
}

}  // namespace

TEST(TextureNaming, NamesTakeTheEnglishSuffixThenTheFrameIndex) {
    struct Case {
        bool isCN;
        const char* name;
        int index;
        const char* resolved;
    };
    // Only some names take "_en" in English: GameView_Scene and font_little_red never do. Index -1
    // adds no number, and others are padded to four digits, so 1 gives 0001. 12345 is longer than
    // four digits and stays whole. The suffix comes before the index, as in
    // word_checkPoint_en0001.
    const Case cases[] = {
        {true, "GameEnd_Title", -1, "GameEnd_Title"},
        {false, "GameEnd_Title", -1, "GameEnd_Title_en"},
        {false, "GameView_Scene", -1, "GameView_Scene"},
        {true, "GameView_Scene", 0, "GameView_Scene0000"},
        {false, "word_checkPoint", 1, "word_checkPoint_en0001"},
        {true, "word_checkPoint", 3, "word_checkPoint0003"},
        {false, "font_little_red", 12, "font_little_red0012"},
        {true, "GameEndPanel_rate_play_name", 12345, "GameEndPanel_rate_play_name12345"},
        {false, "GameEndPanel_rate_play_name", 6, "GameEndPanel_rate_play_name_en0006"},
    };
    testsupport::TestEngine engine;
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.name) + " " + std::to_string(each.index) + (each.isCN ? " CN" : " EN"));
        // Each case builds its own fixture, so the language setting changes from one case to the
        // next.
        const ToolkitAssets fixture(each.isCN);
        std::string resolved;
        yolt::resolveTextureName(each.name, each.index, resolved);
        EXPECT_EQ(resolved, each.resolved);
    }

    const ToolkitAssets english(false);
    // getTexture resolves the name the same way and returns the registered texture itself, so the
    // pointers compare equal.
    EXPECT_EQ(yolt::getTexture("GameEnd_Title"), english.assets()->getTexture("GameEnd_Title_en"));
    EXPECT_EQ(yolt::getTexture("word_checkPoint", 1), english.assets()->getTexture("word_checkPoint_en0001"));
    const ToolkitAssets chinese(true);
    EXPECT_EQ(yolt::getTexture("GameEnd_Title"), chinese.assets()->getTexture("GameEnd_Title"));
}

TEST(TextureNaming, AMissIsTracedAndAnsweredWithANewPlaceholder) {
    testsupport::TestEngine engine;
    const ToolkitAssets fixture;
    testsupport::TraceCapture traces;

    // The trace names the resolved name nothing0002. Without a size, the placeholder is a 2 x 2
    // opaque red texture.
    const auto red = yolt::getTexture("nothing", 2);
    EXPECT_EQ(traces.lines(),
              (std::vector<std::string>{"[!][getImage] can`t find texture ! name is nothing0002 fixed by check TexturePacker"}));
    EXPECT_DOUBLE_EQ(red->width(), 2);
    EXPECT_DOUBLE_EQ(red->height(), 2);
    EXPECT_EQ(firstPixel(*red), 0xFFFF0000u) << "opaque red";
    // Each miss creates a new texture, so placeholders cannot be recognised by pointer identity.
    EXPECT_NE(yolt::getTexture("nothing", 2), red) << "a new placeholder on every miss";

    // With a size given, the placeholder takes that size and is translucent white instead of red.
    const auto white = yolt::getTexture("nothing", -1, 100, 40);
    EXPECT_DOUBLE_EQ(white->width(), 100);
    EXPECT_DOUBLE_EQ(white->height(), 40);
    EXPECT_EQ(firstPixel(*white), 0x66666666u) << "white at alpha 102, premultiplied";
    // The placeholder is not added to the assets, so a later lookup still misses.
    EXPECT_EQ(fixture.assets()->getTexture("nothing"), nullptr) << "placeholders are not registered";
}

TEST(TextureNaming, PlaceholdersNobodyHoldsReleaseTheirGpuTextures) {
    testsupport::TestEngine engine;
    const ToolkitAssets fixture;
    // setSink returns the sink it replaces, so the ten thousand miss traces can be muted and the
    // previous sink restored afterwards.
    const platform::Trace::Sink previous = platform::Trace::setSink([](std::string_view) {});
    std::vector<std::weak_ptr<vovuvuzo::Texture>> textures;
    std::vector<std::weak_ptr<platform::TextureBase>> bases;
    textures.reserve(10000);
    bases.reserve(10000);
    // Only weak pointers are kept, so each placeholder and its base should be freed when the loop
    // iteration ends.
    for (int miss = 0; miss < 10000; ++miss) {
        const auto placeholder = yolt::getTexture("missing_digit", miss % 10);
        textures.push_back(placeholder);
        bases.push_back(placeholder->base());
    }
    platform::Trace::setSink(previous);
    int alive = 0;
    for (std::size_t index = 0; index < textures.size(); ++index) {
        // A slot counts as alive if either the texture or its native base is still held.
        if (!textures[index].expired() || !bases[index].expired()) ++alive;
    }
    EXPECT_EQ(alive, 0) << "every placeholder and its native texture is gone";
}

TEST(TextureNaming, GetImageShiftsTheEnglishLabelNineToTheRight) {
    testsupport::TestEngine engine;
    for (const bool isCN : {true, false}) {
        SCOPED_TRACE(isCN ? "Chinese" : "English");
        const ToolkitAssets fixture(isCN);
        const auto label = yolt::getImage("GameEndPanel_rate_play_label");
        // In English this label's pivot is set to -9, which draws the image 9 units to the right.
        // In Chinese the pivot is 0.
        EXPECT_DOUBLE_EQ(label->pivotX(), isCN ? 0.0 : -9.0);
        EXPECT_DOUBLE_EQ(label->pivotY(), 0.0);
        // getImage wraps the same texture that getTexture returns for the name.
        EXPECT_EQ(label->texture(), yolt::getTexture("GameEndPanel_rate_play_label"));
        EXPECT_DOUBLE_EQ(yolt::getImage("GameEnd_Title")->pivotX(), 0.0) << "no shift for other names";
    }
}

TEST(TextureNaming, EverythingNeedsInitFirst) {
    // Clearing the assets puts the router back to its uninitialised state.
    TextureRouter::setAssets(nullptr);
    const std::string doFirst = "[TextureRouter] do first: TextureRouter.init(*,*)";
    EXPECT_EQ(testsupport::messageOf<platform::Error>([] { yolt::getTexture("a"); }), doFirst);
    EXPECT_EQ(testsupport::messageOf<platform::Error>([] { yolt::getImage("a"); }), doFirst);
    EXPECT_EQ(testsupport::messageOf<platform::Error>([] { TextureRouter::getTextureInfo("a"); }), doFirst);
    try {
        TextureRouter::assets();
    } catch (const platform::Error& error) {
        // The uninitialised error thrown by assets carries error id 0.
        EXPECT_EQ(error.errorID(), 0);
    }
}

TEST(TextureNaming, TextureInfoComesFromTheRouterDocument) {
    testsupport::TestEngine engine;
    const ToolkitAssets fixture;
    // Without a texture_router document, the lookup answers an empty result that converts to
    // false.
    EXPECT_FALSE(TextureRouter::getTextureInfo("a")) << "no document at all";
    // A texture directly under router, as with k 0, is not used, and the empty textures element is
    // passed over. Within the next textures element the first match wins, so k is 1 rather than 2.
    fixture.assets()->addXml("texture_router", std::make_shared<platform::XmlDocument>(platform::XmlDocument::parse(
                                                   "<router><texture name=\"a\" k=\"0\"/><textures/>"
                                                   "<textures><texture name=\"a\" k=\"1\"/><texture name=\"a\" k=\"2\"/>"
                                                   "</textures></router>")));
    EXPECT_EQ(TextureRouter::getTextureInfo("a").attribute("k"), "1");
    EXPECT_FALSE(TextureRouter::getTextureInfo("b"));
}
