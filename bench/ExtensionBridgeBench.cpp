// The extension bridge as the services use it: a call with two texts into a native function, and
// one status event posted by the native side and delivered to a listener on a later turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/app/MainLoop.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/NativeExtensions.h"
#include "platform/ext/StatusEvent.h"

namespace {

using platform::NativeArgument;
using platform::NativeContext;
using platform::NativeExtensions;

constexpr const char* BENCH_ID = "bench.bridge";
// Set by contextInitializer when the context is created, so that BM_ExtensionEvent can post status
// events from the native side; it stays null until benchExtension has run.
NativeContext* benchContext = nullptr;

// Reads both arguments only when exactly two are passed and the first reads OK, then keeps their
// total length alive so the reads are not optimised away.
void readTwoStrings(NativeContext*, void*, std::uint32_t argc, const NativeArgument argv[]) {
    std::string_view first;
    std::string_view second;
    if (argc == 2 && NativeExtensions::readString(argv[0], first) == platform::ExtensionResult::OK &&
        NativeExtensions::readString(argv[1], second) == platform::ExtensionResult::OK) {
        benchmark::DoNotOptimize(first.size() + second.size());
    }
}

const platform::NamedFunction FUNCTIONS[] = {{"twoStrings", nullptr, &readTwoStrings}};

// Records the context and hands the bridge the one-entry FUNCTIONS table through the span
// reference.
void contextInitializer(void*, std::string_view, NativeContext* context, std::span<const platform::NamedFunction>& functions) {
    benchContext = context;
    functions = FUNCTIONS;
}

// The extension has no data and no finalizer; only the context initializer is set.
void extensionInitializer(void*& data, platform::ContextInitializer& initializer, platform::ContextFinalizer& finalizer) {
    data = nullptr;
    initializer = &contextInitializer;
    finalizer = nullptr;
}

std::shared_ptr<platform::ExtensionContext> benchExtension() {
    // Registration must come first because the context is created by looking up BENCH_ID.
    NativeExtensions::registerExtension(BENCH_ID, &extensionInitializer);
    return platform::ExtensionContext::createExtensionContext(BENCH_ID);
}

// Benchmark divides a rate by elapsed seconds and kInvert flips it, so this reports nanoseconds
// per iteration: 1,000 iterations in 0.001 s gives 1e-6 / 0.001 = 1e-3, inverted to 1,000 ns.
void perIterationNs(benchmark::State& state, const char* name) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e9,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExtensionCall(benchmark::State& state) {
    const auto context = benchExtension();
    const std::string bannerID = "qm-ads-0000000000000000/0000000000";
    const std::string interstitialID = "qm-ads-0000000000000000/0000000001";
    for (auto _ : state) context->call("twoStrings", bannerID, interstitialID);
    perIterationNs(state, "ext_call_ns");
}
BENCHMARK(BM_ExtensionCall);

void BM_ExtensionEvent(benchmark::State& state) {
    const auto context = benchExtension();
    std::size_t delivered = 0;
    context->addEventListener(platform::StatusEvent::STATUS,
                              platform::ExtensionContext::NativeListener::of([&delivered] { ++delivered; }));
    // Each turn posts one event and then runs the main loop's pending work, which is where the
    // listener is reached.
    for (auto _ : state) {
        NativeExtensions::dispatchStatusEventAsync(benchContext, "E_LOG", "did show banner");
        platform::MainLoop::runPending();
    }
    // Every posted event must have been delivered by now, one per iteration.
    if (delivered != static_cast<std::size_t>(state.iterations())) state.SkipWithError("events were lost");
    perIterationNs(state, "ext_event_ns");
}
BENCHMARK(BM_ExtensionEvent);

}  // namespace
