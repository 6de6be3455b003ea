#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "platform/gpu/Context3D.h"
#include "platform/media/BitmapData.h"
#include "support/GlTestDevice.h"
#include "support/PixelAssertions.h"
#include "support/TestEngine.h"

namespace glscene {

// GL contexts on the headless device every GL test of the process shares.
using testsupport::glProvider;

// Pixels drawn through masks and clip rectangles are compared with a tolerance of 3 of 255.
inline testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    return testsupport::near(actual, expected, tolerance);
}

// A SIZE x SIZE point stage on a GL context of the same pixel size with a black background, drawn
// frame by frame as the engine draws it, by a render support of the scene's own so that draw calls
// can be counted. Objects go under the engine's root sprite. The context has the given profile.
class GlScene {
public:
    static constexpr int SIZE = 64;

    explicit GlScene(const std::string& profile = "baselineConstrained")
        : engine{glProvider(), profile, SIZE, SIZE} {
        engine.engine().stage()->setColor(0x000000);
    }

    // One frame as the engine draws it; answers its draw calls.
    int drawFrame() {
        engine.engine().makeCurrent();
        platform::Context3D& context = engine.context();
        support.nextFrame();
        context.setDepthTest(false, "always");
        context.setCulling("none");
        context.setStencilReferenceValue(0, 255, 255);
        support.setRenderTarget(nullptr);
        support.setOrthographicProjection(0, 0, SIZE, SIZE);
        support.clear(stage().color(), 1.0);
        stage().render(support, 1.0);
        support.finishQuadBatch();
        return support.drawCount();
    }

    platform::BitmapData readBack() {
        platform::BitmapData frame(SIZE, SIZE, true, 0);
        engine.context().drawToBitmapData(frame);
        return frame;
    }

    vovuvuzo::Stage& stage() { return *engine.engine().stage(); }
    vovuvuzo::Sprite& root() { return static_cast<vovuvuzo::Sprite&>(*engine.engine().root()); }

    testsupport::TestEngine engine;
    vovuvuzo::RenderSupport support;
};

inline std::uint32_t at(const platform::BitmapData& frame, int x, int y) {
    return frame.getPixel32(x, y);
}

}  // namespace glscene
