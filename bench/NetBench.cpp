// The network layer's share of each run-loop turn, and the cost of building one analytics hit.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/net/CurlMulti.h"
#include "platform/net/URLVariables.h"

namespace {

// The poll the run loop's timer runs, once the HTTP machinery is set up and nothing is in flight.
void BM_NetPollIdle(benchmark::State& state) {
    platform::CurlMulti::poll();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) platform::CurlMulti::poll();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["net_poll_idle_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NetPollIdle);

// An event hit's ten pairs, with the escaping a tester's category needs.
void BM_FormEncodeHit(benchmark::State& state) {
    platform::URLVariables hit;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hit.clear();
        hit.set("v", "1");
        hit.set("tid", "UA-00000000-1");
        hit.set("cid", "A9993E36-4706-816A-BA3E-25717850C26C");
        hit.set("ul", "en-us");
        hit.set("an", "com.vorn.quartzmeadow");
        hit.set("ea", "score");
        hit.set("ec", "record*** test ***");
        hit.set("el", "Score-137");
        hit.set("ev", "1");
        hit.set("t", "event");
        benchmark::DoNotOptimize(hit.toString());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["form_encode_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FormEncodeHit);

}  // namespace
