// The play screen's frame on the shipped asset pack through the headless run harness (recording
// GPU context, speed factor 120, the character immune so that nothing ends the run).
//
// play_frame_us: one whole engine frame (touches, the play logic, juggler, render) with the up
// arrow held, six running obstacles and both scenery strips.
// play_frame_allocs: heap allocations of one frame of the play logic alone (the screen's
// enter-frame) in that steady state; the recording context's own records are left out.
// headless_run_frames_per_s: a 5,000-frame scripted run with presses every 30 frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/events/Event.h"
#include "game/headless/HeadlessRun.h"
#include "game/headless/HeadlessScript.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "support/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = game::HeadlessScript::Kind;

constexpr int RUNNING_OBSTACLES = 6;
constexpr int MEASURED_FRAMES = 60;
constexpr int SCRIPTED_FRAMES = 5000;

std::unique_ptr<game::HeadlessRun> makeRun() {
    game::HeadlessRun::Options options;
    options.assetDirectory = QM_ASSET_PACK_DIR;
    options.immuneToScore = 1000000;
    return std::make_unique<game::HeadlessRun>(options);
}

// Holds the up arrow and fills the band with six obstacles.
void reachSteadyState(game::HeadlessRun& run) {
    run.run(game::HeadlessScript().add(1, Kind::Press, "up").add(102, Kind::Stop));
    while (static_cast<int>(run.view()->rBlockArr.size()) < RUNNING_OBSTACLES) run.view()->genBlock();
    run.advance(2);
}

void BM_PlayFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto run = makeRun();
        reachSteadyState(*run);
        const auto start = Clock::now();
        run->advance(MEASURED_FRAMES);
        const double frameUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                               MEASURED_FRAMES;
        const std::size_t before = benchsupport::allocationCount();
        for (int frame = 0; frame < MEASURED_FRAMES; ++frame) {
            run->view()->dispatchEventWith(vovuvuzo::Event::ENTER_FRAME);
        }
        const double allocs =
            static_cast<double>(benchsupport::allocationCount() - before) / MEASURED_FRAMES;
        state.counters["play_frame_us"] = frameUs;
        state.counters["play_frame_allocs"] = allocs;
    }
}

void BM_HeadlessRun(benchmark::State& state) {
    for (auto _ : state) {
        auto run = makeRun();
        game::HeadlessScript script;
        for (int frame = 1; frame < SCRIPTED_FRAMES; frame += 30) {
            script.add(frame, (frame / 30) % 2 == 0 ? Kind::Press : Kind::Release, (frame / 60) % 2 ? "up" : "down");
        }
        script.add(SCRIPTED_FRAMES + 1, Kind::Stop);
        const auto start = Clock::now();
        const auto result = run->run(script);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["headless_run_frames_per_s"] = result.frames / seconds;
    }
}

}  // namespace

BENCHMARK(BM_PlayFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
