/*
 * Renders through a Stage3D's OpenGL context on a HeadlessStage and reads the composed screen back
 * with captureFrame(). Each test requests a context, configures and clears a back buffer, presents
 * it, then samples pixels. The presented frame sits at the Stage3D's x and y, the stage colour
 * fills whatever it leaves uncovered, and the display list is drawn over both. Every test calls
 * sharedGlDevice() first and disposes its context at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/Context3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "support/GlTestDevice.h"

namespace {

using platform::HeadlessStage;

// Uses the stage's first Stage3D; pending main-loop tasks are run before context3D() is read, and
// the tests check the result against null.
std::shared_ptr<platform::Context3D> requestContext(HeadlessStage& stage) {
    auto& stage3D = *stage.stage3Ds().front();
    stage3D.requestContext3D("auto", "baselineConstrained");
    platform::MainLoop::runPending();
    return stage3D.context3D();
}

TEST(HeadlessStageGlTest, ACapturedFrameIsThePresentedBackBufferAtItsPositionUnderTheDisplayList) {
    testsupport::sharedGlDevice();
    HeadlessStage stage;
    stage.setColor(0x336699);
    // Captured before any context exists.
    EXPECT_EQ(stage.captureFrame()->getPixel32(10, 10), 0xFF336699u)
        << "before any frame the screen is the stage colour";

    const auto context = requestContext(stage);
    ASSERT_NE(context, nullptr) << "the headless stage makes an OpenGL context";
    // With the 200 by 400 back buffer below, the frame covers x 50 to 249 and y 100 to 499 of the
    // screen.
    stage.stage3Ds().front()->setX(50);
    stage.stage3Ds().front()->setY(100);
    context->configureBackBuffer(200, 400, 0, true);
    context->clear(1.0, 0.0, 0.0, 1.0);
    context->present();

    // A fatal-error screen: a dark veil over the whole stage, a panel in the middle.
    auto overlay = std::make_shared<platform::Sprite>();
    auto veil = std::make_shared<platform::Shape>();
    veil->graphics().beginFill(0x000000, 0.8);
    // The stage's full size, 750 by 1334, as the capture-size assertions below expect.
    veil->graphics().drawRect(0, 0, stage.stageWidth(), stage.stageHeight());
    auto panel = std::make_shared<platform::Shape>();
    panel->graphics().beginFill(0x550000);
    panel->graphics().drawRect(0, 0, 100, 50);
    panel->setX(400);
    panel->setY(600);
    overlay->addChild(veil);
    overlay->addChild(panel);
    stage.addChild(overlay);

    // Drawing into the back buffer again does not change the screen until the next present.
    context->clear(0.0, 0.0, 1.0, 1.0);
    const auto frame = stage.captureFrame();
    ASSERT_EQ(frame->width(), 750);
    ASSERT_EQ(frame->height(), 1334);
    // Compares each of the four 8-bit channels within 2, allowing for rounding in the blend.
    auto near = [](std::uint32_t actual, std::uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF);
            const int e = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - e) > 2) return false;
        }
        return true;
    };
    // The 0.8 black veil leaves 20% of the colour: 255 x 0.2 = 51 = 0x33 red.
    EXPECT_PRED2(near, frame->getPixel32(150, 300), 0xFF330000u) << "red frame under the 0.8 black veil";
    // 0x33, 0x66 and 0x99 times 0.2 give 10.2, 20.4 and 30.6, which round to 0x0A, 0x14 and 0x1F.
    EXPECT_PRED2(near, frame->getPixel32(20, 20), 0xFF0A141Fu) << "stage colour under the veil outside the frame";
    // (450, 620) lies inside the panel, which spans 400 to 499 and 600 to 649.
    EXPECT_PRED2(near, frame->getPixel32(450, 620), 0xFF550000u) << "the opaque panel on top";
    context->dispose(false);
}

TEST(HeadlessStageGlTest, TheStageColourShowsWhereverTheLastFrameLeavesTheScreenUncovered) {
    testsupport::sharedGlDevice();
    HeadlessStage stage;
    stage.setColor(0x336699);
    const auto context = requestContext(stage);
    ASSERT_NE(context, nullptr);
    auto& stage3D = *stage.stage3Ds().front();
    struct Frame {
        const char* placement;
        double x, y;
        int width, height;
        std::uint32_t colour;
    };
    // Each frame replaces the last: after the whole red screen, the part frame at 50, 100 leaves
    // (10, 10) at the stage colour rather than red.
    const Frame frames[] = {
        {"the whole screen", 0, 0, 750, 1334, 0xFFFF0000},
        {"a part of it", 50, 100, 200, 400, 0xFF00FF00},
        {"the whole screen again", 0, 0, 750, 1334, 0xFF0000FF},
        {"the screen's size, moved right", 50, 0, 750, 1334, 0xFFFF0000},
        {"more than the screen, moved up and left", -10, -10, 760, 1344, 0xFF00FF00},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.placement);
        stage3D.setX(frame.x);
        stage3D.setY(frame.y);
        context->configureBackBuffer(frame.width, frame.height, 0, false);
        // Splits the packed colour into channels from 0 to 1, e.g. 0xFF00FF00 gives 0, 1, 0.
        context->clear(((frame.colour >> 16) & 0xFF) / 255.0, ((frame.colour >> 8) & 0xFF) / 255.0,
                       (frame.colour & 0xFF) / 255.0, 1.0);
        context->present();
        const auto screen = stage.captureFrame();
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{150, 300}, std::pair{740, 1330}}) {
            // The cover test is in screen coordinates; the frame moved up and left spans -10 to
            // 749 and -10 to 1333, so (740, 1330) is inside it.
            const bool inside = x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
            EXPECT_EQ(screen->getPixel32(x, y), inside ? frame.colour : 0xFF336699u) << "at " << x << ", " << y;
        }
    }
    context->dispose(false);
}

}  // namespace

namespace {

TEST(HeadlessStageGlTest, TheScreenKeepsTheLastPresentedFrameWhenItsContextGoes) {
    testsupport::sharedGlDevice();
    HeadlessStage stage;
    const auto context = requestContext(stage);
    ASSERT_NE(context, nullptr);
    context->configureBackBuffer(750, 1334, 0, false);
    // Presents red first, then green; only the second should remain on the screen.
    for (const double green : {0.0, 1.0}) {
        context->clear(1.0 - green, green, 0.0, 1.0);
        context->present();
    }
    context->dispose(false);
    EXPECT_EQ(stage.captureFrame()->getPixel32(100, 100), 0xFF00FF00u) << "the second frame, read after the loss";
}

}  // namespace
