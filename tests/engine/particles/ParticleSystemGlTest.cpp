/*
 * Renders a particle system on a headless GL context and checks the draw calls and the pixels read
 * back, both before and after the context is lost. RowOfParticles places four motionless particles
 * in a row. The fixture's drawFrame sets the projection, depth test and culling, clears to black,
 * renders the stage, and counts draws with the counting context. readBack copies the back buffer
 * into a bitmap, and expectRow samples it at the quad centres, the gaps and the edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display/Stage.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "support/CountingGlContext3D.h"
#include "support/GlTestDevice.h"
#include "support/TestEngine.h"
#include "support/PixelAssertions.h"

namespace {

using platform::BitmapData;
using testsupport::CountingGlContext3D;
using vovuvuzo::Particle;
using vovuvuzo::ParticleSystem;

constexpr int SIZE = 64;

// Four particles in a row of 8 x 8 point quads, at x = 8, 24, 40, 56 and y = 16, each in a colour
// of its own; the last is half transparent.
class RowOfParticles : public ParticleSystem {
public:
    using ParticleSystem::ParticleSystem;

protected:
    void initParticle(Particle& particle) override {
        static constexpr std::uint32_t COLORS[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        // mBorn counts the particles started so far, so the n-th particle gets x = 8 + 16n: 8, 24,
        // 40 and 56 for n = 0..3.
        particle.x = 8 + 16 * mBorn;
        particle.y = 16;
        particle.color = COLORS[mBorn % 4];
        // Only the fourth particle (mBorn 3) is half transparent. Under the test's sourceAlpha /
        // oneMinusSourceAlpha factors, its white gives 0.5 * 255 ≈ 0x80 per colour channel over
        // black.
        particle.alpha = mBorn % 4 == 3 ? 0.5 : 1.0;
        particle.scale = 1.0;
        particle.totalTime = 100;
        ++mBorn;
    }
    // This override is empty, so nothing here changes the positions and colours that initParticle
    // gave.
    void advanceParticle(Particle&, double) override {}

private:
    int mBorn = 0;
};

using testsupport::near;

class ParticleSystemGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device"; }

    // Draws the stage over black and answers the GL draw calls the frame made.
    int drawFrame() {
        // The counter is read before and after the frame, so the difference counts only this
        // frame's draw calls.
        const int drawsBefore = context->draws;
        support.nextFrame();
        support.setOrthographicProjection(0, 0, SIZE, SIZE);
        context->setRenderToBackBuffer();
        context->setDepthTest(false, "always");
        context->setCulling("none");
        support.clear(0x000000, 1.0);
        engine.engine().stage()->render(support, 1.0);
        support.finishQuadBatch();
        return context->draws - drawsBefore;
    }

    BitmapData readBack() {
        BitmapData frame(SIZE, SIZE, true, 0);
        context->drawToBitmapData(frame);
        return frame;
    }

    static std::uint32_t at(const BitmapData& frame, int x, int y) {
        return frame.pixels()[static_cast<std::size_t>(y * frame.width() + x)];
    }

    void expectRow(const BitmapData& frame) {
        EXPECT_TRUE(near(at(frame, 8, 16), 0xFFFF0000)) << "first particle";
        EXPECT_TRUE(near(at(frame, 24, 16), 0xFF00FF00)) << "second particle";
        EXPECT_TRUE(near(at(frame, 40, 16), 0xFF0000FF)) << "third particle";
        // The blend factors apply to alpha as well: 0.5 * 0.5 + 1 * (1 - 0.5) = 0.75.
        EXPECT_TRUE(near(at(frame, 56, 16), 0xBF808080)) << "half-transparent white over black";
        EXPECT_TRUE(near(at(frame, 16, 16), 0xFF000000)) << "between the quads";
        EXPECT_TRUE(near(at(frame, 8, 40), 0xFF000000)) << "below the row";
        // The first quad spans x 4..12 and y 12..20 around its centre (8, 16). Pixel (4, 12) is
        // therefore its top-left corner, and (2, 16) lies two pixels outside it.
        EXPECT_TRUE(near(at(frame, 4, 12), 0xFFFF0000)) << "the quad reaches half its size from the centre";
        EXPECT_TRUE(near(at(frame, 2, 16), 0xFF000000)) << "and no further";
    }

    // Members are initialized in declaration order, so `context` exists before `engine` is built
    // and its provider receives it.
    std::shared_ptr<CountingGlContext3D> context;
    testsupport::TestEngine engine{CountingGlContext3D::provider(testsupport::sharedGlDevice(), context),
                                   "baselineConstrained", SIZE, SIZE};
    vovuvuzo::RenderSupport support;
};

TEST_F(ParticleSystemGlTest, DrawsAllParticlesInOneCallAndAgainAfterAContextLoss) {
    const auto texture = vovuvuzo::Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1.0);
    // The arguments after the texture are an emission rate of 10, a capacity of 4 and a maximum
    // capacity of 4, then straight-alpha blend factors.
    const auto system = std::make_shared<RowOfParticles>(texture, 10, 4, 4, "sourceAlpha", "oneMinusSourceAlpha");
    engine.engine().stage()->addChild(system);
    // populate calls initParticle once per slot, in order, so the colours follow the row from left
    // to right.
    system->populate(4);
    system->advanceTime(0);

    EXPECT_EQ(drawFrame(), 1) << "one draw call for all particles";
    expectRow(readBack());

    // The engine must end up with a valid replacement context, and the same system is expected to
    // draw again in a single call.
    engine.loseContext();
    ASSERT_TRUE(engine.engine().contextValid());
    EXPECT_EQ(drawFrame(), 1);
    SCOPED_TRACE("after the context was lost and replaced");
    expectRow(readBack());
}

}  // namespace
