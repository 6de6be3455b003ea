/*
 * Draws the text "HI" with BitmapFont on a headless GL device into a 64 x 64 back buffer and
 * checks the result pixel by pixel. The glyph quads are built into one QuadBatch, which is added
 * to the stage. Each frame is set up in order: nextFrame, an orthographic projection, the back
 * buffer as target, depth test and culling off, and a black clear. The stage is then rendered, the
 * batch flushed and the frame read back. The test checks for a single draw call and probes pixels
 * inside and outside the glyphs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/text/BitmapFont.h"
#include "platform/media/BitmapData.h"
#include "support/GlTestDevice.h"
#include "support/TestEngine.h"

namespace {

constexpr int SIZE = 64;

using testsupport::glProvider;

TEST(BitmapFontGlTest, MiniFontTextIsDrawnPixelExactInOneCall) {
    // Stops the test if no headless GL device could be created.
    ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device";
    testsupport::TestEngine engine{glProvider(), "baselineConstrained", SIZE, SIZE};
    vovuvuzo::RenderSupport support;
    const auto stage = engine.engine().stage();

    vovuvuzo::BitmapFont font;
    auto batch = std::make_shared<vovuvuzo::QuadBatch>();
    font.fillQuadBatch(*batch, SIZE, SIZE, "HI", -2, 0xFF0000, "left", "top");
    // One quad per glyph.
    ASSERT_EQ(batch->numQuads(), 2);
    stage->addChild(batch);

    platform::Context3D& context = engine.context();
    support.nextFrame();
    support.setOrthographicProjection(0, 0, SIZE, SIZE);
    context.setRenderToBackBuffer();
    context.setDepthTest(false, "always");
    context.setCulling("none");
    support.clear(0x000000, 1.0);
    stage->render(support, 1.0);
    // The draw count is read only after the flush, because the batch is drawn when it is finished.
    support.finishQuadBatch();
    EXPECT_EQ(support.drawCount(), 1) << "the whole text is one draw call";

    platform::BitmapData frame(SIZE, SIZE, true, 0);
    context.drawToBitmapData(frame);
    // At twice the size, H covers x 0..9 and I x 12..17, both from y 4 (glyph rows two points
    // below the line top) to y 13; every glyph pixel is a 2 x 2 block.
    struct Probe {
        int x, y;
        bool red;
        const char* what;
    };
    for (const Probe& probe : {Probe{1, 5, true, "H left stem"}, Probe{9, 5, true, "H right stem"},
                               Probe{4, 5, false, "inside H above the bar"}, Probe{4, 8, true, "H bar"},
                               Probe{14, 8, true, "I stem"}, Probe{12, 8, false, "beside the I stem"},
                               Probe{12, 4, true, "I top bar"}, Probe{1, 2, false, "above the line's glyphs"},
                               Probe{30, 30, false, "outside the text"}}) {
        SCOPED_TRACE(probe.what);
        // Pixels are stored row by row, so (x, y) is at index y * SIZE + x.
        const std::uint32_t pixel = frame.pixels()[static_cast<std::size_t>(probe.y * SIZE + probe.x)];
        // Each probe must be the text colour, opaque red, or the opaque black of the clear.
        EXPECT_EQ(pixel, probe.red ? 0xFFFF0000u : 0xFF000000u) << std::hex << pixel;
    }
}

}  // namespace
