/*
 * Checks the ColorArgb colour helper and PDParticleSystem. The system is tested on how it reads an
 * XML configuration, how the maximum and lifespan set capacity and emission rate, and how
 * particles move, grow, change colour and rotate as time advances. plainConfig builds each
 * configuration from a map of element values plus optional raw XML. Elements given as raw XML
 * appear in the map as "own". Probe wraps a system so tests can see the particles born and the
 * lifespans drawn. Tests that depend on random draws reseed the shared RandomSource first.
 */
#include "engine/particles/PDParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/particles/ColorArgb.h"
#include "engine/particles/PDParticle.h"
#include "engine/textures/Texture.h"
#include "platform/util/RandomSource.h"
#include "platform/util/XmlDocument.h"
#include "support/SizedTexture.h"
#include "support/TestEngine.h"
#include "engine/particles/ParticleTestSupport.h"

namespace {

using particletest::expectErrorText;
using particletest::plainConfig;
using particletest::Probe;
using testsupport::SizedTexture;
using testsupport::TestEngine;
using vovuvuzo::ColorArgb;
using vovuvuzo::PDParticle;
using vovuvuzo::PDParticleSystem;

using Values = std::map<std::string, std::string>;

// A square texture of the given width in points. A particle's scale is its size divided by this
// width, so size 64 on width 32 is scale 2.
std::shared_ptr<SizedTexture> texture(double width = 10) {
    return std::make_shared<SizedTexture>(width, width);
}

// at throws if no particle with that index was born.
const PDParticle& particle(const Probe<PDParticleSystem>& system, std::size_t index) {
    return static_cast<const PDParticle&>(*system.born.at(index));
}

TEST(ColorArgbTest, PacksClampedChannelsAndUnpacksBytes) {
    const ColorArgb outOfRange(1.5, -0.2, 0.5, 2.0);
    // Channels clamp to 0..1 and then take a byte. Red 1.5 gives 0xFF, green -0.2 gives 0x00, and
    // blue 0.5 gives 0x7F, so 127.5 is cut down to 127.
    EXPECT_EQ(outOfRange.toRgb(), 0xFF007Fu);
    EXPECT_EQ(outOfRange.toArgb(), 0xFFFF007Fu);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ColorArgb(nan, 1, nan, nan).toArgb(), 0x0000FF00u) << "not a number packs as 0";

    const ColorArgb red = ColorArgb::makeFromArgb(0x80FF0000);
    EXPECT_EQ(red.red, 1.0);
    EXPECT_EQ(red.green, 0.0);
    EXPECT_EQ(red.blue, 0.0);
    // An alpha byte of 0x80 reads as 128 / 255.
    EXPECT_DOUBLE_EQ(red.alpha, 128.0 / 255.0);
    ColorArgb kept(0, 0, 0, 0.25);
    kept.fromRgb(0x0000FF);
    EXPECT_EQ(kept.blue, 1.0);
    EXPECT_EQ(kept.alpha, 0.25) << "fromRgb leaves alpha";
    // makeFromRgb leaves alpha at 0, unlike fromRgb on an existing colour, which keeps it.
    EXPECT_EQ(ColorArgb::makeFromRgb(0x123456).alpha, 0.0);
    EXPECT_EQ(ColorArgb::makeFromRgb(0x123456).toRgb(), 0x123456u) << "bytes survive a round trip";
}

TEST(PDParticleSystemTest, ConfigurationSetsRateAndCapacity) {
    TestEngine engine;
    struct Case {
        std::string maxParticles;
        std::string lifespan;
        int capacity;
        double rate;
    };
    // Rate is the maximum divided by the lifespan: 500 / 2 is 250. "0x10" reads as hex 16, and a
    // lifespan of "0" is raised to 0.01, so 16 / 0.01 is 1600. Leading spaces and trailing text
    // are skipped, so "  12abc" with "0.5e1" gives 12 / 5 = 2.4. The capacity stops at 16383
    // however large the maximum is.
    for (const Case& c : std::vector<Case>{{"500", "2", 500, 250},
                                           {"20000", "2", 16383, 10000},
                                           {"0x10", "0", 16, 1600},
                                           {"  12abc", "0.5e1", 12, 2.4}}) {
        SCOPED_TRACE(c.maxParticles + " / " + c.lifespan);
        PDParticleSystem system(plainConfig({{"maxParticles", c.maxParticles}, {"particleLifeSpan", c.lifespan}}).root(),
                                texture());
        EXPECT_EQ(system.capacity(), c.capacity);
        EXPECT_EQ(system.maxCapacity(), c.capacity);
        EXPECT_DOUBLE_EQ(system.emissionRate(), c.rate);
    }
}

TEST(PDParticleSystemTest, MissingAndMalformedNumbers) {
    TestEngine engine;
    const PDParticleSystem system(
        plainConfig({{"speed", "fast"}, {"speedVariance", ""}, {"angle", "90deg"}, {"emitterType", "radial"},
                     {"minRadiusVariance", ""}, {"blendFuncSource", ""}, {"blendFuncDestination", ""},
                     {"gravity", "own"}, {"startColorVariance", "none"}},
                    R"(<gravity x=" -2.5e1px"/>)")
            .root(),
        texture());
    // Text with no leading number reads as NaN rather than as 0.
    EXPECT_TRUE(std::isnan(system.speed())) << "a text without a number";
    EXPECT_TRUE(std::isnan(system.speedVariance())) << "a missing element";
    // "90deg" reads as 90 degrees and is stored in radians.
    EXPECT_DOUBLE_EQ(system.emitAngle(), std::numbers::pi / 2) << "the number at the start of the text, in radians";
    EXPECT_EQ(system.emitterType(), 0) << "an integer that is not one reads as 0";
    EXPECT_EQ(system.minRadiusVariance(), 0.0) << "falls back to 0";
    // " -2.5e1px" reads as -25, with the leading space and the unit skipped.
    EXPECT_DOUBLE_EQ(system.gravityX(), -25.0);
    EXPECT_TRUE(std::isnan(system.gravityY())) << "a missing attribute";
    EXPECT_EQ(system.blendFactorSource(), "zero") << "missing blend codes read as 0";
    EXPECT_EQ(system.blendFactorDestination(), "zero");
    EXPECT_TRUE(std::isnan(system.startColorVariance().red));
}

// An empty map value leaves that element out of the configuration, so the lowercase spellings from
// the raw XML stand in for it.
TEST(PDParticleSystemTest, AlternativeSpellingsFillOnlyWhatIsMissing) {
    TestEngine engine;
    const PDParticleSystem lowerCase(plainConfig({{"FinishParticleSizeVariance", ""}, {"particleLifeSpan", ""},
                                                  {"particleLifespanVariance", ""}},
                                                 R"(<finishParticleSizeVariance value="3"/>)"
                                                 R"(<particleLifespan value="0.001"/>)"
                                                 R"(<particleLifeSpanVariance value="0.25"/>)")
                                         .root(),
                                     texture());
    EXPECT_EQ(lowerCase.endSizeVariance(), 3.0);
    EXPECT_EQ(lowerCase.lifespan(), 0.01) << "raised to the minimum lifespan";
    EXPECT_EQ(lowerCase.lifespanVariance(), 0.25);
    // When both spellings are present, the lowercase one is ignored.
    const PDParticleSystem both(
        plainConfig({{"FinishParticleSizeVariance", "7"}}, R"(<finishParticleSizeVariance value="3"/>)").root(),
        texture());
    EXPECT_EQ(both.endSizeVariance(), 7.0) << "the capitalised element wins";
}

// Blend codes are read as decimal or hex. A code with no mapping throws with the code in its
// message.
TEST(PDParticleSystemTest, BlendCodesSelectGpuFactors) {
    TestEngine engine;
    const PDParticleSystem system(plainConfig({{"blendFuncSource", "770"}, {"blendFuncDestination", "1"}}).root(),
                                  texture());
    EXPECT_EQ(system.blendFactorSource(), "sourceAlpha");
    EXPECT_EQ(system.blendFactorDestination(), "one");
    const PDParticleSystem hex(plainConfig({{"blendFuncSource", "0x307"}, {"blendFuncDestination", "0x300"}}).root(),
                               texture());
    EXPECT_EQ(hex.blendFactorSource(), "oneMinusDestinationColor");
    EXPECT_EQ(hex.blendFactorDestination(), "sourceColor");
    expectErrorText([] { PDParticleSystem bad(plainConfig({{"blendFuncDestination", "2"}}).root(), texture()); },
                    "unsupported blending function: 2");
}

TEST(PDParticleSystemTest, ANegativeMaximumEmitsNothingAndCompletes) {
    TestEngine engine;
    // A negative maximum gives a capacity of zero rather than an error.
    PDParticleSystem system(plainConfig({{"maxParticles", "-40"}}).root(), texture());
    EXPECT_EQ(system.capacity(), 0);
    EXPECT_EQ(system.maxCapacity(), 0);
    int completions = 0;
    system.addEventListener(vovuvuzo::Event::COMPLETE, vovuvuzo::EventListener::of([&] { ++completions; }));
    system.start(0.5);
    // Forty frames of 1/60 s come to about 0.67 s, past the 0.5 s duration, so the emission ends
    // and COMPLETE fires exactly once.
    for (int frame = 0; frame < 40; ++frame) system.advanceTime(1.0 / 60);
    EXPECT_EQ(system.numParticles(), 0);
    EXPECT_EQ(completions, 1);
}

TEST(PDParticleSystemTest, SettersOfMaximumAndLifespanUpdateTheRate) {
    TestEngine engine;
    PDParticleSystem system(plainConfig().root(), texture());
    // The setter caps the maximum at 16383 before the rate is worked out. A rate of 16383 means
    // the default lifespan here is 1.
    system.setMaxNumParticles(30000);
    EXPECT_EQ(system.maxNumParticles(), 16383);
    EXPECT_DOUBLE_EQ(system.emissionRate(), 16383);
    // A lifespan of 0 is raised to 0.01, so the rate becomes 16383 / 0.01 = 1638300.
    system.setLifespan(0);
    EXPECT_EQ(system.lifespan(), 0.01);
    EXPECT_DOUBLE_EQ(system.emissionRate(), 1638300);
    system.setMaxNumParticles(-3);
    EXPECT_EQ(system.maxNumParticles(), 0);
    // With a maximum of 0, start does not begin emitting.
    system.start();
    EXPECT_FALSE(system.isEmitting());
}

TEST(PDParticleSystemTest, GravityParticlesMoveAlongTheirAngleUnderGravity) {
    TestEngine engine;
    Probe<PDParticleSystem> system(
        plainConfig({{"angle", "90"}, {"speed", "100"}, {"maxParticles", "1"}, {"particleLifeSpan", "1"},
                     {"gravity", "own"}},
                    R"(<gravity x="20" y="50"/>)")
            .root(),
        texture());
    system.setEmitterX(10);
    system.setEmitterY(5);
    system.start();
    // In the first step of 0.1 s, vy grows from 100 to 105 and vx from 0 to 2 before the position
    // moves. So x becomes 10.2 and y becomes 15.5.
    system.advanceTime(0.1);
    ASSERT_EQ(system.born.size(), 1u);
    const PDParticle& p = particle(system, 0);
    // Velocity (0, 100) plus gravity: v += t * g, then x += v * t.
    EXPECT_NEAR(p.velocityY, 105, 1e-9);
    EXPECT_NEAR(p.x, 10 + 0.1 * (0.1 * 20), 1e-9);
    EXPECT_NEAR(p.y, 5 + 0.1 * 105, 1e-9);
    // In the second step, vy reaches 110 and vx reaches 4. Then x gains 0.4 and y gains 11.
    system.advanceTime(0.1);
    EXPECT_NEAR(p.velocityY, 110, 1e-9);
    EXPECT_NEAR(p.x, 10 + 0.1 * 2 + 0.1 * 4, 1e-9);
    EXPECT_NEAR(p.y, 5 + 10.5 + 11, 1e-9);
}

TEST(PDParticleSystemTest, RadialAccelerationPushesAwayFromTheBirthPointAndTangentialTurns) {
    TestEngine engine;
    Probe<PDParticleSystem> system(plainConfig({{"speed", "10"}, {"radialAcceleration", "100"},
                                                {"tangentialAcceleration", "40"}, {"maxParticles", "1"}})
                                       .root(),
                                   texture());
    system.start();
    // With the default angle, speed 10 points along +x, so the birth step moves the particle to x
    // = 1.
    system.advanceTime(0.1);
    const PDParticle& p = particle(system, 0);
    // Birth step: at the birth point the direction is undefined (distance 0.01, no component).
    EXPECT_NEAR(p.x, 1.0, 1e-9);
    EXPECT_NEAR(p.velocityX, 10, 1e-9);
    // Now 1 point from its birth point along +x, vx gains 0.1 * 100 and vy gains 0.1 * 40. x then
    // moves by 0.1 * 20 to 3.
    system.advanceTime(0.1);
    // Away from the birth point is +x: radial adds to vx, tangential to vy.
    EXPECT_NEAR(p.velocityX, 10 + 0.1 * 100, 1e-9);
    EXPECT_NEAR(p.velocityY, 0.1 * 40, 1e-9);
    EXPECT_NEAR(p.x, 1 + 0.1 * 20, 1e-9);
    EXPECT_NEAR(p.y, 0.1 * 4, 1e-9);
}

TEST(PDParticleSystemTest, RadialParticlesCircleTheCurrentEmitterAndEndOnIt) {
    TestEngine engine;
    struct Case {
        std::string angle;
        double directionX;
        double directionY;
    };
    for (const Case& c : std::vector<Case>{{"0", -1, 0}, {"90", 0, -1}}) {
        SCOPED_TRACE("angle " + c.angle);
        Probe<PDParticleSystem> system(plainConfig({{"emitterType", "1"}, {"angle", c.angle}, {"maxRadius", "100"},
                                                    {"minRadius", "0"}, {"maxParticles", "1"}})
                                           .root(),
                                       texture());
        system.setEmitterX(200);
        system.setEmitterY(300);
        system.start();
        // After 0.25 s of a one-second life, the radius has shrunk from 100 to 75. The direction
        // taken from the angle sets which side of the emitter the particle starts on.
        system.advanceTime(0.25);
        const PDParticle& p = particle(system, 0);
        EXPECT_NEAR(p.x, 200 + 75 * c.directionX, 1e-9) << "the radius shrinks from 100 to 0 over the lifespan";
        EXPECT_NEAR(p.y, 300 + 75 * c.directionY, 1e-9);
        system.setEmitterX(0);
        // Now at 0.75 s, the radius is 25, measured from the emitter's new x of 0.
        system.advanceTime(0.5);
        EXPECT_NEAR(p.x, 25 * c.directionX, 1e-9) << "the ring follows the emitter";
        system.stop();
        // Stopping keeps new particles from being born. A step of 0.4 s would reach 1.15 s, but it
        // stops at 1.0 s, where the radius is 0 and the particle sits on the emitter.
        system.advanceTime(0.4);
        EXPECT_NEAR(p.x, 0, 1e-9) << "the last step is cut to the rest of the lifespan";
        EXPECT_NEAR(p.y, 300, 1e-9);
        EXPECT_DOUBLE_EQ(p.currentTime, 1.0);
    }
}

TEST(PDParticleSystemTest, SizeColourAndRotationInterpolateOverTheLifespan) {
    TestEngine engine;
    Probe<PDParticleSystem> system(
        plainConfig({{"startParticleSize", "64"}, {"finishParticleSize", "0"}, {"rotationStart", "0"},
                     {"rotationEnd", "180"}, {"particleLifeSpan", "2"}, {"maxParticles", "1"},
                     {"startColor", "own"}, {"finishColor", "own"}},
                    R"(<startColor red="1" green="0" blue="0.5" alpha="1"/>)"
                    R"(<finishColor red="0" green="1" blue="0.5" alpha="0"/>)")
            .root(),
        texture(32));
    system.start();
    system.advanceTime(0.5);
    const PDParticle& p = particle(system, 0);
    // The change per second is (end - start) / lifespan / texture width. The end size of 0 is
    // raised to 0.1, so this is (0.1 - 64) / 2 / 32.
    EXPECT_DOUBLE_EQ(p.scaleDelta, (0.1 - 64) / 2 / 32) << "the end size is raised to 0.1";
    EXPECT_DOUBLE_EQ(p.scale, 2 + 0.5 * p.scaleDelta) << "start size 64 on a texture 32 points wide";
    // Stops emission so the second step only ages the one particle, to 1 s, half its 2 s life.
    // That puts colour, alpha and rotation half way: 0 to 180 degrees gives pi / 2.
    system.stop();
    system.advanceTime(0.5);
    EXPECT_EQ(p.color, 0x7F7F7Fu) << "half way from red to green";
    EXPECT_DOUBLE_EQ(p.alpha, 0.5);
    EXPECT_DOUBLE_EQ(p.rotation, std::numbers::pi / 2);
}

TEST(PDParticleSystemTest, ParticlesWithoutLifespanAreNotEmittedButPopulateCountsThem) {
    TestEngine engine;
    platform::RandomSource::shared().reseed(11);
    Probe<PDParticleSystem> system(
        plainConfig({{"particleLifeSpan", "1"}, {"particleLifespanVariance", "3"}, {"maxParticles", "200"}}).root(),
        texture());
    system.start();
    system.advanceTime(0.1);
    const auto withoutLife = static_cast<int>(std::count(system.lifespans.begin(), system.lifespans.end(), 0.0));
    EXPECT_GT(withoutLife, 0) << "a third of the draws give no lifespan";
    EXPECT_EQ(system.numParticles(), static_cast<int>(system.lifespans.size()) - withoutLife);

    // Stops emitting, so only the particles from populate are counted next.
    system.stop(true);
    system.populate(50);
    EXPECT_EQ(system.numParticles(), 50);
    // Even a zero time step removes the particles given no lifespan.
    system.advanceTime(0);
    EXPECT_LT(system.numParticles(), 50) << "those without lifespan die at the next advance";
}

TEST(PDParticleSystemTest, ASeededSourceReplaysTheSameParticles) {
    TestEngine engine;
    // Each run reseeds and then builds a new system. It advances 30 frames of 1/30 s and collects
    // position, scale, alpha and colour from every particle born.
    const auto run = [](std::uint64_t seed) {
        platform::RandomSource::shared().reseed(seed);
        Probe<PDParticleSystem> system(
            plainConfig({{"angleVariance", "180"}, {"speed", "50"}, {"speedVariance", "20"},
                         {"particleLifespanVariance", "0.5"}, {"startParticleSizeVariance", "4"},
                         {"sourcePositionVariance", "own"}, {"startColorVariance", "own"}},
                        R"(<sourcePositionVariance x="5" y="5"/>)"
                        R"(<startColorVariance red="0.2" green="0" blue="0" alpha="0.1"/>)")
                .root(),
            std::make_shared<SizedTexture>(10, 10));
        system.start();
        std::vector<double> state;
        for (int frame = 0; frame < 30; ++frame) system.advanceTime(1.0 / 30);
        for (const vovuvuzo::Particle* p : system.born) {
            state.insert(state.end(), {p->x, p->y, p->scale, p->alpha, static_cast<double>(p->color)});
        }
        return state;
    };
    const std::vector<double> first = run(99);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run(99));
    // A different seed must change at least one collected value.
    EXPECT_NE(first, run(100));
}

}  // namespace
