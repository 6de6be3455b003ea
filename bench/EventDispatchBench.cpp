// Event dispatch cost and allocations: dispatch must allocate nothing once the event and
// bubble-chain pools are warm, and nothing at all when nobody listens to a non-bubbling event.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>

#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/Value.h"
#include "support/AllocationCounter.h"

namespace {

using vovuvuzo::Event;
using vovuvuzo::EventDispatcher;
using vovuvuzo::EventListener;

// A dispatcher with a parent, as display objects have, so that events bubble through it.
class ChainNode : public EventDispatcher {
public:
    void setParent(ChainNode* parent) noexcept { mParent = parent; }

protected:
    EventDispatcher* bubbleParent() const noexcept override { return mParent; }

private:
    ChainNode* mParent = nullptr;
};

struct HitCounter : platform::LifetimeTracked {
    std::size_t hits = 0;
    void onEvent(Event&) { ++hits; }
};

// Runs the dispatch once to warm the pools, then times it and reports its allocations per
// dispatch under `counterName`.
template <class Dispatch>
void measureDispatch(benchmark::State& state, const char* counterName, Dispatch dispatch) {
    dispatch();
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) dispatch();
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters[counterName] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

void BM_EventDispatchWithoutListeners(benchmark::State& state) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    dispatcher->addEventListener("heard", EventListener::of([] {}));
    measureDispatch(state, "event_dispatch_unheard_allocs", [&] { dispatcher->dispatchEventWith("unheard"); });
}
BENCHMARK(BM_EventDispatchWithoutListeners);

void BM_EventDispatchToListeners(benchmark::State& state) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    HitCounter counter;
    double passed = 0.0;
    dispatcher->addEventListener("tick", &counter, &HitCounter::onEvent);
    dispatcher->addEventListener("tick", EventListener::of([&] { ++counter.hits; }));
    dispatcher->addEventListener("tick", EventListener::of([&](Event&, const platform::Value& data) {
        passed += data.toNumber();
    }));
    const platform::Value frameTime(1.0 / 60.0);
    measureDispatch(state, "event_dispatch_listened_allocs",
                    [&] { dispatcher->dispatchEventWith("tick", false, frameTime); });
    benchmark::DoNotOptimize(passed);
}
BENCHMARK(BM_EventDispatchToListeners);

void BM_EventDispatchBubblingThroughTenObjects(benchmark::State& state) {
    std::array<std::shared_ptr<ChainNode>, 10> chain;
    HitCounter counter;
    for (std::size_t depth = 0; depth < chain.size(); ++depth) {
        chain[depth] = std::make_shared<ChainNode>();
        if (depth > 0) chain[depth]->setParent(chain[depth - 1].get());
        chain[depth]->addEventListener("touch", &counter, &HitCounter::onEvent);
    }
    measureDispatch(state, "event_dispatch_bubbling_allocs", [&] { chain.back()->dispatchEventWith("touch", true); });
    benchmark::DoNotOptimize(counter.hits);
}
BENCHMARK(BM_EventDispatchBubblingThroughTenObjects);

}  // namespace
