// A configured gravity emitter keeping 5,000 particles alive (5,000 per second, one-second lifespan)
// on a 375 x 667 point stage, advanced and drawn through a GPU context that checks its arguments and
// draws nothing, so the figures are the CPU side of particles: emission, ageing, quad building,
// upload and the draw call.
//
// particles_frame_us: median time of one frame (advance by 1/60 s, then the engine's render of the
// stage, which presents). particles_allocs_per_frame: allocations per frame once the capacity has
// grown and every slot has held a particle. particles_live: live particles while measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/particles/PDParticleSystem.h"
#include "engine/textures/Texture.h"
#include "platform/app/MainLoop.h"
#include "platform/app/Trace.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/RandomSource.h"
#include "platform/util/XmlDocument.h"
#include "support/AllocationCounter.h"
#include "support/EngineStart.h"
#include "support/NullContext3D.h"

namespace {

// 150 frames of 1/60 s make 2.5 s, more than twice the one-second lifespan in CONFIG, so by the
// time timing starts particles die as fast as they are born.
constexpr int WARM_UP_FRAMES = 150;
constexpr int FRAMES = 600;
constexpr double FRAME_TIME = 1.0 / 60;

// A lifespan variance of 0 makes every particle live exactly one second, which keeps the live
// count steady from frame to frame.
constexpr const char* CONFIG = R"(<particleEmitterConfig>
  <sourcePositionVariance x="20" y="5"/>
  <gravity x="0" y="300"/>
  <emitterType value="0"/>
  <maxParticles value="5000"/>
  <particleLifeSpan value="1"/>
  <particleLifespanVariance value="0"/>
  <startParticleSize value="16"/>
  <startParticleSizeVariance value="4"/>
  <finishParticleSize value="4"/>
  <FinishParticleSizeVariance value="1"/>
  <angle value="270"/>
  <angleVariance value="30"/>
  <rotationStart value="0"/>
  <rotationStartVariance value="0"/>
  <rotationEnd value="180"/>
  <rotationEndVariance value="45"/>
  <speed value="250"/>
  <speedVariance value="60"/>
  <radialAcceleration value="-10"/>
  <radialAccelVariance value="5"/>
  <tangentialAcceleration value="20"/>
  <tangentialAccelVariance value="5"/>
  <maxRadius value="0"/>
  <maxRadiusVariance value="0"/>
  <minRadius value="0"/>
  <rotatePerSecond value="0"/>
  <rotatePerSecondVariance value="0"/>
  <startColor red="1" green="0.6" blue="0.1" alpha="1"/>
  <startColorVariance red="0.1" green="0.1" blue="0" alpha="0"/>
  <finishColor red="1" green="0" blue="0" alpha="0"/>
  <finishColorVariance red="0" green="0" blue="0" alpha="0"/>
  <blendFuncSource value="770"/>
  <blendFuncDestination value="1"/>
</particleEmitterConfig>)";

// The members are declared in the order they must be built: native before engine, because engine's
// constructor is handed native; system is filled in by the constructor body.
struct Scene {
    std::shared_ptr<platform::HeadlessStage> native = std::make_shared<platform::HeadlessStage>(
        platform::DeviceProfile::named("iphone"), benchsupport::NullContext3D::provider());
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine = std::make_shared<vovuvuzo::Vovuvuzo>(
        [] { return std::make_shared<vovuvuzo::Sprite>(); }, native);
    std::shared_ptr<vovuvuzo::PDParticleSystem> system;

    // The random source is reseeded before the system is built and advanced, so each run draws the
    // same variances and emits the same particles.
    Scene() {
        engine->stage()->setStageWidth(375);
        engine->stage()->setStageHeight(667);
        benchsupport::makeReadyAndCurrent(*engine);
        platform::RandomSource::shared().reseed(1);
        // A 16 x 16 texture matches startParticleSize, so each quad samples its texture about one
        // to one.
        const auto texture = vovuvuzo::Texture::fromColor(16, 16, 0xFFFFFFFF, false, 1.0);
        system = std::make_shared<vovuvuzo::PDParticleSystem>(platform::XmlDocument::parse(CONFIG).root(), texture);
        // 187 is about the middle of the 375-point width, and 600 is near the bottom of the
        // 667-point height, so particles thrown upward at 250 points/s under a gravity of 300 stay
        // on the stage.
        system->setEmitterX(187);
        system->setEmitterY(600);
        // The engine's root factory makes a Sprite, which is why this cast holds.
        static_cast<vovuvuzo::Sprite&>(*engine->root()).addChild(system);
        system->start();
    }
    ~Scene() { engine->dispose(); }

    void frame() {
        // The simulation steps before the render, so each timed frame draws the quads of the new
        // step.
        system->advanceTime(FRAME_TIME);
        engine->render();
    }
};

void BM_Particles(benchmark::State& state) {
    // The catch is inside this function so the previous trace sink is restored even when the scene
    // throws.
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    try {
        for (auto _ : state) {
            Scene scene;
            for (int i = 0; i < WARM_UP_FRAMES; ++i) scene.frame();
            std::vector<double> times;
            times.reserve(FRAMES);
            // The count is read after reserve(), so the timed loop's push_backs add no allocations
            // of their own.
            const std::size_t allocationsBefore = testsupport::allocationCount();
            for (int i = 0; i < FRAMES; ++i) {
                const auto start = std::chrono::steady_clock::now();
                scene.frame();
                times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            const std::size_t allocations = testsupport::allocationCount() - allocationsBefore;
            std::sort(times.begin(), times.end());
            // 600 sorted samples give index 300, the upper of the two middle ones; the seconds are
            // scaled to microseconds.
            state.counters["particles_frame_us"] = times[times.size() / 2] * 1e6;
            state.counters["particles_allocs_per_frame"] = static_cast<double>(allocations) / FRAMES;
            // Read after the last timed frame, so this is the count the figures were measured at.
            state.counters["particles_live"] = scene.system->numParticles();
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("particle scene failed: ") + failure.what()).c_str());
    }
    platform::Trace::setSink(previousSink);
}
BENCHMARK(BM_Particles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
