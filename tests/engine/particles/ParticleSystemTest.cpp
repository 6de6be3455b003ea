/*
 * Unit tests for ParticleSystem run against a recording context. They cover construction rules,
 * blend defaults, the emission clock, capacity growth and limits, completion events, population,
 * juggler driving, and how rendering fills buffers, picks programs and recovers from a lost
 * context. Probe subclasses record each particle a system starts, so tests can check ages and
 * lifespans. ParticleRenderTest renders a system on its own and returns the one draw call it
 * recorded.
 */
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3DState.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/util/RandomSource.h"
#include "support/SizedTexture.h"
#include "support/TestEngine.h"
#include "engine/particles/ParticleTestSupport.h"

namespace {

using particletest::expectErrorText;
using particletest::Probe;
using platform::RecordingContext3D;
using testsupport::SizedTexture;
using testsupport::TestEngine;
using vovuvuzo::Particle;
using vovuvuzo::ParticleSystem;
using vovuvuzo::Texture;

// dynamic_cast to a reference throws std::bad_cast when the engine's context is not a
// RecordingContext3D.
RecordingContext3D& recording(const TestEngine& engine) {
    return dynamic_cast<RecordingContext3D&>(engine.context());
}

std::shared_ptr<Texture> sized(double width = 16, double height = 16) {
    return std::make_shared<SizedTexture>(width, height);
}

// Counts "complete" events.
struct CompleteCounter {
    // The lambda captures `this`, so the counter must stay in place for as long as the system can
    // raise complete. Each test declares it right after its system.
    explicit CompleteCounter(ParticleSystem& system) {
        system.addEventListener(vovuvuzo::Event::COMPLETE, vovuvuzo::EventListener::of([this] { ++count; }));
    }
    int count = 0;
};

TEST(ParticleSystemTest, ConstructionNeedsATextureAndAContext) {
    // Without a TestEngine there is no context, so construction fails on that before the texture
    // is looked at. The engine is created only after this check.
    expectErrorText([] { ParticleSystem system(sized(), 10); }, "Vovuvuzo context is missing");
    TestEngine engine;
    // Once a context exists, a null texture is rejected both by the constructor and by setTexture.
    expectErrorText([] { ParticleSystem system(nullptr, 10); }, "texture must not be null");
    ParticleSystem system(sized(), 10);
    expectErrorText([&] { system.setTexture(nullptr); }, "texture must not be null");
}

TEST(ParticleSystemTest, DefaultsFollowTheTexturesAlphaMode) {
    TestEngine engine;
    ParticleSystem premultiplied(std::make_shared<SizedTexture>(8, 8, 1.0, true), 10);
    // The arguments are a rate of 10, a capacity of 128 and a maximum of 16383, followed by the
    // source and destination factors.
    ParticleSystem straight(std::make_shared<SizedTexture>(8, 8, 1.0, false), 10, 128, 16383, "zero", "one");
    ParticleSystem straightDefaults(std::make_shared<SizedTexture>(8, 8, 1.0, false), 10);
    // A premultiplied texture defaults to one / oneMinusSourceAlpha, while a straight-alpha
    // texture defaults to sourceAlpha for the source.
    EXPECT_EQ(premultiplied.blendFactorSource(), "one");
    EXPECT_EQ(premultiplied.blendFactorDestination(), "oneMinusSourceAlpha");
    EXPECT_EQ(straightDefaults.blendFactorSource(), "sourceAlpha");
    EXPECT_EQ(straight.blendFactorSource(), "zero") << "given factors replace the defaults";
    EXPECT_EQ(straight.blendFactorDestination(), "one");
    EXPECT_EQ(premultiplied.capacity(), 128);
    EXPECT_EQ(premultiplied.maxCapacity(), ParticleSystem::MAX_NUM_PARTICLES);
    EXPECT_EQ(premultiplied.smoothing(), "bilinear");
    EXPECT_FALSE(premultiplied.isEmitting());
}

TEST(ParticleSystemTest, EmissionAgesEachNewParticleByTheTimeSinceItWasDue) {
    TestEngine engine;
    Probe<ParticleSystem> system(sized(), 10);
    system.start();
    system.advanceTime(0.25);
    ASSERT_EQ(system.numParticles(), 3);
    // At 10 per second a particle is due every 0.1 s from the start. After 0.25 s, the particles
    // due at 0, 0.1 and 0.2 exist, aged 0.25, 0.15 and 0.05.
    const std::vector<double> ages = {0.25, 0.15, 0.05};
    for (std::size_t i = 0; i < ages.size(); ++i) {
        EXPECT_NEAR(system.born[i]->currentTime, ages[i], 1e-12) << "particle " << i;
    }
    // The next particle is due at 0.3 s. At 0.29 s elapsed it is not yet due; at 0.31 s it has
    // been passed.
    system.advanceTime(0.04);
    EXPECT_EQ(system.numParticles(), 3) << "the clock carried -0.05 s: nothing is due 0.04 s later";
    system.advanceTime(0.02);
    EXPECT_EQ(system.numParticles(), 4);

    Probe<ParticleSystem> slow(sized(), 10);
    slow.start();
    slow.advanceTime(0.1);
    ASSERT_EQ(slow.numParticles(), 1);
    // Only the particle due at the start is born. The one due at exactly 0.1 s is not emitted in
    // this step.
    EXPECT_DOUBLE_EQ(slow.born[0]->currentTime, 0.1);
}

TEST(ParticleSystemTest, DefaultParticlesFallAndFadeOverOneSecond) {
    TestEngine engine;
    Probe<ParticleSystem> system(sized(), 1);
    system.setEmitterX(30);
    system.setEmitterY(40);
    system.start();
    system.advanceTime(0.2);
    ASSERT_EQ(system.born.size(), 1u);
    system.stop();
    system.advanceTime(0.3);
    const Particle& particle = *system.born[0];
    EXPECT_DOUBLE_EQ(particle.x, 30);
    // The particle has aged 0.2 s + 0.3 s = 0.5 s in total, falling 125 points at 250 points per
    // second.
    EXPECT_DOUBLE_EQ(particle.y, 40 + 0.5 * 250) << "250 points per second";
    // 0.2 is its age before the 0.3 s step, so alpha lags one step behind the position.
    EXPECT_DOUBLE_EQ(particle.alpha, 1 - 0.2) << "alpha reflects the age before this step";
    EXPECT_DOUBLE_EQ(particle.scale, 0.2);
    // The colour has no alpha byte: it stays within 24 bits.
    EXPECT_LE(particle.color, 0xFFFFFFu);
}

TEST(ParticleSystemTest, CapacityDoublesUpToTheMaximumAndDueParticlesAreSkippedThere) {
    TestEngine engine;
    constexpr double RATE = 1024;  // a binary interval keeps the emission clock exact
    ParticleSystem system(sized(), RATE, 4, 20);
    EXPECT_EQ(system.capacity(), 4);
    system.start();
    std::vector<int> capacities;
    for (int frame = 0; frame < 4; ++frame) {
        system.advanceTime(8 / RATE);
        capacities.push_back(system.capacity());
    }
    // Each frame makes 8 particles due, giving 8, 16 and then 24 against a maximum of 20. The
    // capacity therefore doubles from 4 to 8 to 16, then stops at 20.
    EXPECT_EQ(capacities, (std::vector<int>{8, 16, 20, 20})) << "doubling, limited by the maximum";
    EXPECT_EQ(system.numParticles(), 20);
    system.advanceTime(0.5);
    system.advanceTime(0.6);
    EXPECT_EQ(system.numParticles(), 20) << "due particles are skipped at the maximum";
    // By now all 20 particles are past their one-second lifespan and are removed in this step. The
    // 8 new ones are only those due within this step's 8/1024 s; the particles skipped earlier are
    // not made up.
    system.advanceTime(8 / RATE);
    EXPECT_EQ(system.numParticles(), 8) << "after the deaths, emission goes on at its rate without a burst";

    // At 1e12 per second, about 1e12 particles become due in one second, but only 10 fit.
    ParticleSystem flood(sized(), 1e12, 4, 10);
    flood.start();
    flood.advanceTime(1.0);
    EXPECT_EQ(flood.numParticles(), 10) << "a rate far above the frame rate fills the maximum and skips the rest";

    // Doubling alone would leave a capacity of 0 at 0. After 1.5 ms at 1000 per second, particles
    // are due at 0 and 1 ms, so 2 are expected.
    ParticleSystem fromNothing(sized(), 1000, 0, 8);
    EXPECT_EQ(fromNothing.capacity(), 0);
    fromNothing.start();
    fromNothing.advanceTime(0.0015);
    EXPECT_EQ(fromNothing.numParticles(), 2) << "a system without slots grows its first one";
    // After 11.5 ms in total, 12 particles are due, so the capacity grows and is held at the
    // maximum of 8.
    fromNothing.advanceTime(0.01);
    EXPECT_EQ(fromNothing.capacity(), 8);
}

TEST(ParticleSystemTest, ParticlesDyingAtBirthAtAFloodRateCostBoundedWorkPerFrame) {
    class DyingAtBirth : public ParticleSystem {
    public:
        using ParticleSystem::ParticleSystem;
        int starts = 0;

    protected:
        void initParticle(Particle& particle) override {
            ++starts;
            // With a lifespan of zero, each particle dies at birth; the test expects none to be
            // alive after a step.
            particle.totalTime = 0.0;
        }
    };
    TestEngine engine;
    DyingAtBirth flood(sized(), 1e7, 4, 10);
    flood.start();
    flood.advanceTime(1.0 / 30);
    // About 333,333 particles are due in 1/30 s at 1e7 per second, but only MAX_NUM_PARTICLES of
    // them are started.
    EXPECT_EQ(flood.starts, ParticleSystem::MAX_NUM_PARTICLES) << "the rest due in the frame are skipped";
    flood.advanceTime(1.0 / 30);
    // The second frame starts exactly as many again, so the rest of the first frame was dropped
    // rather than carried forward.
    EXPECT_EQ(flood.starts, 2 * ParticleSystem::MAX_NUM_PARTICLES) << "no debt is carried into the next frame";
    EXPECT_EQ(flood.numParticles(), 0);

    DyingAtBirth slow(sized(), 60, 4, 10);
    slow.start();
    slow.advanceTime(1.0);
    // Here the maximum of 10 does not limit starts: all 60 particles due in the second are
    // started, and each dies at birth.
    EXPECT_EQ(slow.starts, 60) << "at ordinary rates every due particle is started, even past the maximum";
}

TEST(ParticleSystemTest, CapacitiesAreKeptWithinTheLimits) {
    TestEngine engine;
    ParticleSystem huge(sized(), 10, 20000, 20000);
    // Capacities above MAX_NUM_PARTICLES are clamped to it, and negative ones are clamped to 0.
    EXPECT_EQ(huge.capacity(), ParticleSystem::MAX_NUM_PARTICLES);
    EXPECT_EQ(huge.maxCapacity(), ParticleSystem::MAX_NUM_PARTICLES);
    ParticleSystem negative(sized(), 10, -5, -5);
    EXPECT_EQ(negative.capacity(), 0);
    EXPECT_EQ(negative.maxCapacity(), 0);
    // Lowering the maximum clamps it at 0 but leaves the current capacity as it is.
    huge.setMaxCapacity(-1);
    EXPECT_EQ(huge.maxCapacity(), 0);
    EXPECT_EQ(huge.capacity(), ParticleSystem::MAX_NUM_PARTICLES) << "the capacity is not reduced";
}

TEST(ParticleSystemTest, CompletesOnceWhenEmissionIsOverAndTheLastParticleHasDied) {
    TestEngine engine;
    ParticleSystem system(sized(), 50);
    CompleteCounter complete(system);
    system.start(2.0);
    EXPECT_TRUE(system.isEmitting());
    constexpr double FRAME = 1.0 / 64;
    // 128 frames of 1/64 s add up to exactly the 2 s duration, since binary fractions sum without
    // rounding.
    for (int frame = 0; frame < 128; ++frame) system.advanceTime(FRAME);
    EXPECT_FALSE(system.isEmitting());
    // With a one-second lifespan, only the particles born in the last second are alive: about 50
    // at 50 per second.
    EXPECT_NEAR(system.numParticles(), 50, 1) << "one second of particles is alive";
    EXPECT_EQ(complete.count, 0);
    // Seventy more frames, about 1.09 s, carry the youngest particle past its lifespan and into
    // the step that removes it.
    for (int frame = 0; frame < 70; ++frame) system.advanceTime(FRAME);
    EXPECT_EQ(system.numParticles(), 0);
    EXPECT_EQ(complete.count, 1);
    system.advanceTime(1.0);
    EXPECT_EQ(complete.count, 1) << "raised once";
}

TEST(ParticleSystemTest, StoppingDrainsOrClearsAndUnlimitedEmissionNeverRunsOut) {
    TestEngine engine;
    ParticleSystem system(sized(), 20);
    CompleteCounter complete(system);
    system.start();
    for (int frame = 0; frame < 500; ++frame) system.advanceTime(0.1);
    EXPECT_TRUE(system.isEmitting()) << "start without a duration emits without end";
    // stop(true) removes the live particles at once instead of letting them age out.
    system.stop(true);
    EXPECT_EQ(system.numParticles(), 0);
    system.advanceTime(0.1);
    EXPECT_EQ(complete.count, 0) << "clearing raises nothing";

    system.start();
    system.advanceTime(0.5);
    system.stop();
    const int alive = system.numParticles();
    EXPECT_GT(alive, 0);
    // The oldest particle is at most 0.5 + 0.4 = 0.9 s old, still within its second, and nothing
    // new is emitted after stop.
    system.advanceTime(0.4);
    EXPECT_EQ(system.numParticles(), alive) << "live particles keep moving after stop";
    // The 0.7 s step carries every particle past one second. The following 0.1 s step removes them
    // and raises complete.
    system.advanceTime(0.7);
    system.advanceTime(0.1);
    EXPECT_EQ(system.numParticles(), 0) << "each dies on the first advance after its lifespan";
    EXPECT_EQ(complete.count, 1);
}

TEST(ParticleSystemTest, ARateOfZeroOrBelowEmitsNothingAndCompletesWhenItsTimeRunsOut) {
    TestEngine engine;
    // NaN is expected to behave like a zero or negative rate.
    for (const double rate : {0.0, -25.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(rate);
        ParticleSystem system(sized(), rate);
        CompleteCounter complete(system);
        system.start(0.5);
        // A start without a positive rate is not reported as emitting, yet its 0.5 s duration
        // still runs; after 1 s of frames, complete has been raised once.
        EXPECT_FALSE(system.isEmitting());
        for (int frame = 0; frame < 10; ++frame) system.advanceTime(0.1);
        EXPECT_EQ(system.numParticles(), 0);
        EXPECT_EQ(complete.count, 1);
        system.setEmissionRate(10);
        system.start(1.0);
        // At 10 per second, 0.25 s gives the particles due at 0, 0.1 and 0.2 s.
        system.advanceTime(0.25);
        EXPECT_EQ(system.numParticles(), 3) << "a positive rate later emits normally";
    }
}

TEST(ParticleSystemTest, PopulateAddsParticlesAtRandomPointsOfTheirLives) {
    TestEngine engine;
    // A fixed seed makes the random ages the same on every run, so the spread check gives the same
    // result each time.
    platform::RandomSource::shared().reseed(5);
    Probe<ParticleSystem> system(sized(), 10, 16, 40);
    // 30 particles exceed the capacity of 16, so populate grows the capacity within the maximum of
    // 40.
    system.populate(30);
    EXPECT_EQ(system.numParticles(), 30);
    EXPECT_GE(system.capacity(), 30);
    EXPECT_FALSE(system.isEmitting());
    double youngest = 1.0;
    double oldest = 0.0;
    for (const Particle* particle : system.born) {
        youngest = std::min(youngest, particle->currentTime);
        oldest = std::max(oldest, particle->currentTime);
    }
    EXPECT_GE(youngest, 0.0);
    // Every age lies in [0, 1), inside the one-second default lifespan.
    EXPECT_LT(oldest, 1.0);
    EXPECT_GT(oldest - youngest, 0.5) << "ages are spread over the lifespan";
    system.populate(30);
    EXPECT_EQ(system.numParticles(), 40) << "limited by the maximum capacity";
    system.populate(-10);
    EXPECT_EQ(system.numParticles(), 40) << "a negative count removes nothing";
}

TEST(ParticleSystemTest, AdvancesOnlyWhileInAJuggler) {
    TestEngine engine;
    vovuvuzo::Juggler juggler;
    auto system = std::make_shared<ParticleSystem>(sized(), 10);
    system->start();
    // The system is advanced only through the juggler here and is never advanced directly.
    juggler.add(system);
    juggler.advanceTime(0.25);
    EXPECT_EQ(system->numParticles(), 3);
    // After removal, the juggler's 0.5 s never reaches the system, so the count stays at the 3
    // particles born in the first 0.25 s.
    juggler.remove(system.get());
    juggler.advanceTime(0.5);
    EXPECT_EQ(system->numParticles(), 3) << "out of the juggler, nothing is emitted";
}

TEST(ParticleSystemTest, CannotBeFlattened) {
    TestEngine engine;
    vovuvuzo::Sprite sprite;
    sprite.addChild(std::make_shared<ParticleSystem>(sized(), 10));
    std::vector<std::shared_ptr<vovuvuzo::QuadBatch>> batches;
    // QuadBatch::compile rejects the particle system and names its type in the error.
    expectErrorText([&] { vovuvuzo::QuadBatch::compile(sprite, batches); },
                    "Unsupported display object: vovuvuzo::ParticleSystem");
}

TEST(ParticleSystemTest, BoundsAreTheOriginWithoutSize) {
    TestEngine engine;
    vovuvuzo::Sprite parent;
    auto system = std::make_shared<ParticleSystem>(sized(), 100);
    parent.addChild(system);
    system->setX(100);
    system->setY(50);
    system->start();
    system->advanceTime(0.5);
    const platform::Rectangle bounds = system->bounds();
    // Although particles have been emitted for 0.5 s, the bounds are a zero-size rectangle at the
    // system's position (100, 50) in its parent.
    EXPECT_EQ(bounds, platform::Rectangle(100, 50, 0, 0));
}

// Draws the system on its own through a render support and answers the recorded draw.
class ParticleRenderTest : public ::testing::Test {
protected:
    // The recorded calls are cleared and nextFrame is called first, so both draw counts checked
    // below refer to this render alone. The system is rendered without a stage.
    const RecordingContext3D::Draw& renderOnce(ParticleSystem& system, double parentAlpha = 1.0) {
        recording(engine).clearCalls();
        drawsBefore = recording(engine).drawCount();
        support.nextFrame();
        system.render(support, parentAlpha);
        EXPECT_EQ(support.drawCount(), 1);
        EXPECT_EQ(recording(engine).drawCount(), drawsBefore + 1) << "all particles in one draw call";
        return recording(engine).draws().back();
    }

    TestEngine engine;
    vovuvuzo::RenderSupport support;
    std::shared_ptr<Texture> texture = Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1.0);
    int drawsBefore = 0;
};

TEST_F(ParticleRenderTest, DrawsTheLiveParticlesWithItsOwnBlendFactorsAndProgram) {
    ParticleSystem system(texture, 10, 8, 8, "sourceAlpha", "one");
    system.setBlendMode("add");
    system.setAlpha(0.5);
    system.populate(3);
    system.advanceTime(0);
    const RecordingContext3D::Draw& draw = renderOnce(system, 0.8);
    // Three quads of two triangles each make 6 triangles.
    EXPECT_EQ(draw.numTriangles, 6);
    EXPECT_EQ(draw.firstIndex, 0);
    EXPECT_EQ(draw.state.blendSource, platform::BlendFactor::SourceAlpha) << "the display blend mode is not used";
    EXPECT_EQ(draw.state.blendDestination, platform::BlendFactor::One);
    // The default bilinear smoothing gives the program the "b" suffix; smoothing "none" gives "n",
    // as a later test shows.
    EXPECT_TRUE(engine.engine().hasProgram("ext.ParticleSystem.bgra/b"));
    EXPECT_EQ(draw.state.program, engine.engine().getProgram("ext.ParticleSystem.bgra/b"));
    EXPECT_EQ(draw.state.textures[0], texture->base());
    for (int channel = 0; channel < 4; ++channel) {
        // vc4 starts at float 16 because each register holds 4 floats. Every channel carries 0.5 *
        // 0.8 = 0.4, the system's alpha times the parent alpha.
        EXPECT_FLOAT_EQ(draw.state.vertexConstants[16 + channel], 0.4f) << "vc4 carries the alpha (pma texture)";
    }
    ASSERT_NE(draw.state.vertexBuffers[1].buffer, nullptr);
    EXPECT_EQ(draw.state.vertexBuffers[1].offset, vovuvuzo::VertexData::COLOR_OFFSET);
    const platform::Context3DState& after = engine.context().state();
    EXPECT_EQ(after.textures[0], nullptr) << "texture and attributes are reset after the draw";
    for (int attribute = 0; attribute < 3; ++attribute) EXPECT_EQ(after.vertexBuffers[attribute].buffer, nullptr);
}

TEST_F(ParticleRenderTest, QuadsAreCentredOnTheParticlesAndTurnWithThem) {
    class Placed : public ParticleSystem {
    public:
        using ParticleSystem::ParticleSystem;

    protected:
        void initParticle(Particle& particle) override {
            particle.x = 20;
            particle.y = 30;
            particle.totalTime = 10;
            particle.scale = 1.5;  // 8 points * 1.5 = 12: half extent 6
            // The first particle is unrotated and the second is turned a quarter turn, π/2.
            particle.rotation = mBorn++ == 0 ? 0.0 : std::acos(-1.0) / 2;
        }
        void advanceParticle(Particle&, double) override {}

    private:
        int mBorn = 0;
    };
    Placed system(texture, 10, 4, 4);
    system.populate(2);
    system.advanceTime(0);
    const RecordingContext3D::Draw& draw = renderOnce(system);
    const auto vertices = RecordingContext3D::vertexData(*draw.state.vertexBuffers[0].buffer);
    // The buffer covers all 4 slots of the capacity, not only the 2 live particles: 4 slots x 4
    // corners x 8 floats.
    ASSERT_EQ(vertices.size(), 4u * 4 * 8);
    const auto position = [&](int vertex) {
        // Each vertex has 8 floats, and its position is the first two.
        return std::pair<double, double>(vertices[static_cast<std::size_t>(vertex * 8)],
                                         vertices[static_cast<std::size_t>(vertex * 8 + 1)]);
    };
    EXPECT_EQ(position(0), std::make_pair(14.0, 24.0)) << "unrotated top left";
    EXPECT_EQ(position(3), std::make_pair(26.0, 36.0)) << "unrotated bottom right";
    // Rotating the top-left offset (-6, -6) by π/2 gives (6, -6), which is (26, 24) from the
    // centre (20, 30).
    EXPECT_NEAR(position(4).first, 26.0, 1e-5) << "a quarter turn brings the top left to the top right";
    EXPECT_NEAR(position(4).second, 24.0, 1e-5);
}

TEST_F(ParticleRenderTest, ProgramsAreSharedByFormatSmoothingAndMipmaps) {
    ParticleSystem first(texture, 10);
    first.setSmoothing("none");
    ParticleSystem second(texture, 10);
    second.setSmoothing("none");
    // setTexture with smoothing "none" registers the "n" program. A second system with the same
    // format and smoothing should then create no program.
    first.setTexture(texture);
    EXPECT_TRUE(engine.engine().hasProgram("ext.ParticleSystem.bgra/n"));
    recording(engine).clearCalls();
    second.setTexture(texture);
    for (const std::string& operation : recording(engine).operations()) {
        EXPECT_NE(operation, "createProgram") << "the second system uses the registered program";
    }
    // A mipmapped texture needs a program variant of its own, marked "+mm".
    const auto mipmapped = Texture::empty(8, 8, true, true, false, 1.0);
    second.setTexture(mipmapped);
    EXPECT_TRUE(engine.engine().hasProgram("ext.ParticleSystem.bgra/n+mm"));
}

TEST_F(ParticleRenderTest, ANewTextureRemapsEverySlotsTextureCoordinates) {
    ParticleSystem system(texture, 10, 4, 4);
    const platform::Rectangle region(2, 4, 4, 2);
    // The texture is replaced after construction, so slots prepared for the old texture must take
    // the sub-texture's coordinates as well.
    system.setTexture(Texture::fromTexture(texture, &region));
    system.populate(4);
    system.advanceTime(0);
    const auto vertices = RecordingContext3D::vertexData(*renderOnce(system).state.vertexBuffers[0].buffer);
    // The region is x 2..6 and y 4..6 of an 8 x 8 texture, so u runs from 2/8 to 6/8 and v from
    // 4/8 to 6/8. The corners are listed top left, top right, bottom left, bottom right.
    const std::vector<std::pair<float, float>> corners = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (int slot = 0; slot < 4; ++slot) {
        for (int corner = 0; corner < 4; ++corner) {
            // u and v are floats 6 and 7 of each 8-float vertex.
            const std::size_t vertex = static_cast<std::size_t>(slot * 4 + corner) * 8;
            EXPECT_EQ(std::make_pair(vertices[vertex + 6], vertices[vertex + 7]), corners[static_cast<std::size_t>(corner)])
                << "slot " << slot << " corner " << corner;
        }
    }
}

TEST_F(ParticleRenderTest, DrawsAgainAfterAContextLossWithoutHelp) {
    ParticleSystem system(texture, 10, 4, 4);
    system.populate(2);
    // The maximum drops below both the capacity of 4 and the 2 live particles. The checks below
    // show that neither is reduced.
    system.setMaxCapacity(1);
    system.advanceTime(0);
    renderOnce(system);
    engine.loseContext();
    EXPECT_TRUE(engine.engine().hasProgram("ext.ParticleSystem.bgra/b")) << "registered again on the new context";
    system.advanceTime(0);
    const RecordingContext3D::Draw& draw = renderOnce(system);
    // Both particles still draw: 2 quads make 4 triangles.
    EXPECT_EQ(draw.numTriangles, 4);
    EXPECT_EQ(draw.state.vertexBuffers[0].buffer->numVertices(), 16)
        << "buffers keep the capacity even when the maximum was lowered below it";
}

TEST_F(ParticleRenderTest, ADisposedSystemDrawsNothingAndIgnoresNewContexts) {
    ParticleSystem system(texture, 10, 4, 4);
    system.populate(2);
    system.advanceTime(0);
    // The system had live particles it could draw, so the zero draw count below comes from dispose
    // alone.
    system.dispose();
    recording(engine).clearCalls();
    support.nextFrame();
    system.render(support, 1.0);
    EXPECT_EQ(support.drawCount(), 0);
    engine.loseContext();
    for (const std::string& operation : recording(engine).operations()) {
        EXPECT_NE(operation, "createVertexBuffer") << "no buffers for a disposed system";
    }
}

}  // namespace
