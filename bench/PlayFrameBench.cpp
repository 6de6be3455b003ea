// The play screen's frame on the shipped asset pack through the headless run harness (recording
// GPU context, speed factor 120, the character immune so that nothing ends the run).
//
// play_frame_us: one whole engine frame (touches, the play logic, juggler, render) with the up
// arrow held, six running obstacles and both scenery strips.
// play_frame_allocs: heap allocations of one frame of the play logic alone (the screen's
// enter-frame) in that steady state, over the frames that build and pass no obstacle (a spawn
// takes a set-aside obstacle when there is one); the recording context's own records are left out.
// play_event_frame_allocs: the same over the frames that do (a spawn with an empty pool builds an
// obstacle; a pass starts the score's popup and adds probe lines).
// headless_run_frames_per_s: a 5,000-frame scripted run with presses every 30 frames.
// run_frame_ms: the median frame of a 600-frame scripted run (arrows pressed and released every 30
// frames) on headless OpenGL at the iPhone's 750 x 1334, the frame's GPU work finished.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/events/Event.h"
#include "game/headless/HeadlessRun.h"
#include "game/headless/HeadlessScript.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "game/play/PlayVO.h"
#include "support/AllocationCounter.h"
#include "support/BenchMeasures.h"
#include "support/HeadlessGlBench.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = game::HeadlessScript::Kind;

constexpr int RUNNING_OBSTACLES = 6;
constexpr int MEASURED_FRAMES = 60;
constexpr int SCRIPTED_FRAMES = 5000;
constexpr int TIMED_RUN_FRAMES = 600;
constexpr int PRESS_INTERVAL = 30;

std::unique_ptr<game::HeadlessRun> makeRun(bool headlessGL = false) {
    game::HeadlessRun::Options options;
    options.assetDirectory = QM_ASSET_PACK_DIR;
    options.immuneToScore = 1000000;
    options.headlessGL = headlessGL;
    return std::make_unique<game::HeadlessRun>(options);
}

// An arrow pressed on one PRESS_INTERVAL-th frame and released on the next, down then up, until `frames`.
game::HeadlessScript arrowScript(int frames) {
    game::HeadlessScript script;
    for (int frame = 1; frame < frames; frame += PRESS_INTERVAL) {
        script.add(frame, (frame / PRESS_INTERVAL) % 2 == 0 ? Kind::Press : Kind::Release,
                   (frame / (2 * PRESS_INTERVAL)) % 2 ? "up" : "down");
    }
    return script;
}

// Holds the up arrow and fills the band with six obstacles.
void reachSteadyState(game::HeadlessRun& run) {
    run.run(game::HeadlessScript().add(1, Kind::Press, "up").add(102, Kind::Stop));
    while (static_cast<int>(run.view()->rBlockArr.size()) < RUNNING_OBSTACLES) run.view()->genBlock();
    run.advance(2);
}

struct FrameAllocations {
    struct Sum {
        std::size_t allocations = 0;
        int frames = 0;
        double perFrame() const { return frames == 0 ? 0.0 : static_cast<double>(allocations) / frames; }
    };
    Sum quiet;
    Sum eventful;
};

// Runs the screen's enter-frame alone for the measured frames and sorts their allocations by
// whether the frame built or passed an obstacle.
FrameAllocations countAllocations(game::HeadlessRun& run) {
    FrameAllocations sums;
    const game::GameView& view = *run.view();
    const auto obstacles = [&view] { return view.rBlockArr.size() + view.blockPool.size(); };
    for (int frame = 0; frame < MEASURED_FRAMES; ++frame) {
        const std::size_t built = obstacles();
        const int passed = game::PlayVO::getInstance()->passCount();
        const std::size_t before = testsupport::allocationCount();
        run.view()->dispatchEventWith(vovuvuzo::Event::ENTER_FRAME);
        const std::size_t made = testsupport::allocationCount() - before;
        const bool event = obstacles() != built || game::PlayVO::getInstance()->passCount() != passed;
        FrameAllocations::Sum& sum = event ? sums.eventful : sums.quiet;
        sum.allocations += made;
        ++sum.frames;
    }
    return sums;
}

void BM_PlayFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto run = makeRun();
        reachSteadyState(*run);
        const auto start = Clock::now();
        run->advance(MEASURED_FRAMES);
        const double frameUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                               MEASURED_FRAMES;
        const FrameAllocations allocations = countAllocations(*run);
        state.counters["play_frame_us"] = frameUs;
        state.counters["play_frame_allocs"] = allocations.quiet.perFrame();
        state.counters["play_event_frame_allocs"] = allocations.eventful.perFrame();
    }
}

void BM_HeadlessRun(benchmark::State& state) {
    for (auto _ : state) {
        auto run = makeRun();
        game::HeadlessScript script = arrowScript(SCRIPTED_FRAMES);
        script.add(SCRIPTED_FRAMES + 1, Kind::Stop);
        const auto start = Clock::now();
        const auto result = run->run(script);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["headless_run_frames_per_s"] = result.frames / seconds;
    }
}

// Each frame of the script is timed alone: its action is queued first (a run of no frames), and the
// frame that delivers it is timed with the others.
void BM_RunFrame(benchmark::State& state) {
    const benchsupport::HeadlessGlBench gl;
    if (!gl.device()) {
        state.SkipWithError(benchsupport::HeadlessGlBench::NO_GL);
        return;
    }
    for (auto _ : state) {
        auto run = makeRun(true);
        const game::HeadlessScript script = arrowScript(TIMED_RUN_FRAMES);
        auto next = script.actions().begin();
        std::vector<double> frames;
        for (int frame = 1; frame <= TIMED_RUN_FRAMES; ++frame) {
            for (; next != script.actions().end() && next->frame == frame; ++next) {
                run->run(game::HeadlessScript().add(1, next->kind, next->argument).add(1, Kind::Stop));
            }
            const auto start = Clock::now();
            if (!run->advance(1)) {
                state.SkipWithError(run->failure()->c_str());
                return;
            }
            gl.finish();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        state.counters["run_frame_ms"] = benchsupport::median(frames);
    }
}

}  // namespace

BENCHMARK(BM_PlayFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
