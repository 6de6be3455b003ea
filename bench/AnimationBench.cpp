// Juggler and tween cost and allocations: a pass over 10,000 running tweens must allocate nothing,
// and Juggler::tween must allocate nothing once the tween pool is warm.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/events/EventDispatcher.h"
#include "support/AllocationCounter.h"

namespace {

using vovuvuzo::Juggler;
using vovuvuzo::Tween;

constexpr std::size_t TWEEN_COUNT = 10000;
constexpr double FRAME_TIME = 1.0 / 60.0;

// A dispatcher with the two properties the tweens move, standing in for a display object.
class Dot : public vovuvuzo::EventDispatcher {
public:
    bool getNumber(std::string_view name, double& out) const override {
        if (name == "x") {
            out = mX;
        } else if (name == "y") {
            out = mY;
        } else {
            return EventDispatcher::getNumber(name, out);
        }
        return true;
    }
    bool setNumber(std::string_view name, double value) override {
        if (name == "x") {
            mX = value;
        } else if (name == "y") {
            mY = value;
        } else {
            return EventDispatcher::setNumber(name, value);
        }
        return true;
    }

private:
    double mX = 0.0;
    double mY = 0.0;
};

// Nanoseconds per item, from the benchmark's own timing.
benchmark::Counter nanosecondsPer(double items) {
    return benchmark::Counter(items / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_JugglerAdvanceTenThousandTweens(benchmark::State& state) {
    Juggler juggler;
    std::vector<std::shared_ptr<Dot>> dots;
    for (std::size_t index = 0; index < TWEEN_COUNT; ++index) {
        dots.push_back(std::make_shared<Dot>());
        auto tween = std::make_shared<Tween>(dots.back(), 2.0, vovuvuzo::Transitions::EASE_IN_OUT);
        tween->moveTo(100.0, 50.0);
        tween->setRepeatCount(0);
        tween->setReverse(true);
        juggler.add(std::move(tween));
    }
    juggler.advanceTime(FRAME_TIME);  // reads the start values

    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) juggler.advanceTime(FRAME_TIME);
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters["juggler_allocs_per_frame"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["tween_advance_ns"] = nanosecondsPer(static_cast<double>(state.iterations() * TWEEN_COUNT));
}
BENCHMARK(BM_JugglerAdvanceTenThousandTweens);

// Juggler::tween on a warm pool, and the completion that sends the tween back, counted apart.
void BM_JugglerTweenFromWarmPool(benchmark::State& state) {
    Juggler juggler;
    const auto dot = std::make_shared<Dot>();
    const auto makeAndFinish = [&](std::size_t& tweenAllocations, std::size_t& completionAllocations) {
        const std::size_t start = testsupport::allocationCount();
        juggler.tween(dot, 0.5, {{"x", 100.0}, {"y", 20.0}, {"transition", "easeOut"}, {"delay", 0.1}});
        const std::size_t made = testsupport::allocationCount();
        juggler.advanceTime(1.0);
        tweenAllocations += made - start;
        completionAllocations += testsupport::allocationCount() - made;
    };
    std::size_t tweenAllocations = 0;
    std::size_t completionAllocations = 0;
    makeAndFinish(tweenAllocations, completionAllocations);  // warms the pools and the juggler's list
    tweenAllocations = 0;
    completionAllocations = 0;
    for (auto _ : state) makeAndFinish(tweenAllocations, completionAllocations);
    state.counters["juggler_tween_allocs_per_call"] =
        benchmark::Counter(static_cast<double>(tweenAllocations), benchmark::Counter::kAvgIterations);
    state.counters["tween_completion_allocs"] =
        benchmark::Counter(static_cast<double>(completionAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JugglerTweenFromWarmPool);

}  // namespace
