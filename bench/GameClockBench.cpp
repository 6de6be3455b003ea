// The game clock's cost per frame with nothing registered, as the game runs it: it must allocate
// nothing.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "game/app/GameClock.h"
#include "support/AllocationCounter.h"

namespace {

void BM_GameClockFrame(benchmark::State& state) {
    game::GameClock::resetForTesting();
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) game::GameClock::onEF();
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters["game_clock_frame_allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["game_clock_frame_ns"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameClockFrame);

}  // namespace
