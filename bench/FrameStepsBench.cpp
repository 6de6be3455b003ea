// The run loop's step scheduler with frames drawn at 12, 30 and 144 a second (the last paced by a
// 144 Hz display), each frame a little early or late as drawing takes: the steps the game runs a
// second of real time (60 keeps real-time speed), and the largest step jitter: between two frames
// that show new steps, how far the game time they show moved apart from the real time between them
// (ms). The time per iteration is the scheduler's cost per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/app/FrameSteps.h"

namespace {

using platform::FrameSteps;

// Drawing time varies by up to this much either side of the frame rate's interval.
constexpr double FRAME_TIME_SPREAD_MS = 0.5;

void BM_FrameSteps(benchmark::State& state) {
    const auto framesPerSecond = static_cast<double>(state.range(0));
    const bool displayPaced = state.range(1) != 0;
    const double interval = 1000.0 / framesPerSecond;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> spread(-FRAME_TIME_SPREAD_MS, FRAME_TIME_SPREAD_MS);
    FrameSteps steps;
    double now = 0.0;
    double total = 0.0;
    double lastShown = 0.0;
    double stepsSinceShown = 0.0;
    double jitter = 0.0;
    for (auto _ : state) {
        now += displayPaced ? interval : interval + spread(random);
        const int due = steps.stepsFor(now, displayPaced);
        benchmark::DoNotOptimize(due);
        total += due;
        stepsSinceShown += due;
        if (due == 0) continue;
        if (lastShown > 0.0) {
            jitter = std::max(jitter, std::abs(stepsSinceShown * FrameSteps::STEP_MILLISECONDS - (now - lastShown)));
        }
        lastShown = now;
        stepsSinceShown = 0.0;
    }
    const std::string name = "frame_steps_" + std::to_string(state.range(0)) + "fps";
    state.counters[name + "_steps_per_s"] = total / (now / 1000.0);
    state.counters[name + "_jitter_ms"] = jitter;
}
BENCHMARK(BM_FrameSteps)->Args({12, 0})->Args({30, 0})->Args({144, 1});

}  // namespace
