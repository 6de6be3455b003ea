#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/EngineTestSupport.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "platform/app/RunLoop.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/gpu/Stage3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "support/GlTestDevice.h"
#include "support/ManualTime.h"

namespace {

using vovuvuzo::Vovuvuzo;

// Colours within 2 of each other per channel.
bool near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 2) return false;
    }
    return true;
}

// An engine on a headless iPhone stage with OpenGL contexts, on a manual clock, with a white
// native stage and an engine stage of 375 x 667 points in the colour 0x336699.
struct GlRig {
    explicit GlRig(std::optional<platform::Rectangle> viewPort = std::nullopt) {
        native->setColor(0xFFFFFF);
        engine = std::make_shared<Vovuvuzo>(nullptr, native, viewPort);
        engine->stage()->setStageWidth(375);
        engine->stage()->setStageHeight(667);
        engine->stage()->setColor(0x336699);
        loop.runFrames(1);
        engine->start();
    }
    ~GlRig() { engine->dispose(); }

    std::shared_ptr<platform::GlDevice> device = testsupport::sharedGlDevice();
    testsupport::ManualTime time;
    testsupport::TraceCapture traces;
    std::shared_ptr<platform::HeadlessStage> native = std::make_shared<platform::HeadlessStage>();
    std::shared_ptr<Vovuvuzo> engine;
    platform::RunLoop loop{native};
};

TEST(VovuvuzoGl, AFrameClearsTheViewportToTheStageColourAndPresentsIt) {
    enginetest::Switches switches;
    GlRig rig(platform::Rectangle(0, 0, 375, 667));
    ASSERT_TRUE(rig.engine->contextValid()) << "the headless stage gives an OpenGL context";
    rig.loop.runFrames(2);
    const auto frame = rig.native->captureFrame();
    EXPECT_PRED2(near, frame->getPixel32(10, 10), 0xFF336699u) << "the viewport shows the cleared back buffer";
    EXPECT_PRED2(near, frame->getPixel32(370, 660), 0xFF336699u);
    EXPECT_PRED2(near, frame->getPixel32(380, 10), 0xFFFFFFFFu) << "outside the viewport the native stage shows";
    EXPECT_PRED2(near, frame->getPixel32(10, 670), 0xFFFFFFFFu);
}

TEST(VovuvuzoGl, TheStageIsScaledOntoTheViewport) {
    enginetest::Switches switches;
    GlRig rig;
    auto quad = std::make_shared<vovuvuzo::Quad>(20, 20, 0xFF0000);
    quad->setX(10);
    quad->setY(10);
    rig.engine->stage()->addChild(quad);
    rig.loop.runFrames(1);
    const auto frame = rig.native->captureFrame();
    const struct {
        int x, y;
        std::uint32_t colour;
        const char* where;
    } probes[] = {
        {20, 20, 0xFFFF0000u, "the quad's top-left pixel"},   {59, 59, 0xFFFF0000u, "the quad's bottom-right pixel"},
        {19, 40, 0xFF336699u, "left of the quad"},            {60, 40, 0xFF336699u, "right of the quad"},
        {40, 19, 0xFF336699u, "above the quad"},              {40, 60, 0xFF336699u, "below the quad"},
        {749, 1333, 0xFF336699u, "the far corner of the stage"},
    };
    for (const auto& probe : probes) {
        EXPECT_PRED2(near, frame->getPixel32(probe.x, probe.y), probe.colour)
            << probe.where << ": a 20 x 20 point quad at (10, 10) covers pixels 20..59 on a 2x viewport";
    }
}

TEST(VovuvuzoGl, TheFatalErrorScreenShowsAboveTheLastFrame) {
    enginetest::Switches switches("iphone", false, false);
    GlRig rig;
    rig.loop.runFrames(2);
    rig.engine->stage3D()->simulateContextLoss();
    rig.loop.runFrames(2);
    ASSERT_EQ(rig.engine->nativeOverlay()->numChildren(), 2) << "the fatal-error screen is up";

    const auto frame = rig.native->captureFrame();
    EXPECT_PRED2(near, frame->getPixel32(10, 10), 0xFF0A141Fu) << "the last frame under the 0.8 black veil";
    const auto& text = dynamic_cast<const platform::TextField&>(*rig.engine->nativeOverlay()->getChildAt(1));
    const int panelX = static_cast<int>((text.x() + 1) * 2);
    const int panelY = static_cast<int>((text.y() + text.height() / 2) * 2);
    EXPECT_PRED2(near, frame->getPixel32(panelX, panelY), 0xFF550000u)
        << "the message's panel, in stage coordinates scaled onto the screen";
}

}  // namespace
