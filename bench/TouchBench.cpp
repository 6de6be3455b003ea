// Feeds the touch processor a steady stream of input over a display tree of about 1,000 objects
// (10 sprites of 100 leaves on the stage): two pressed fingers moving, and a hovering mouse moving
// from leaf to leaf. Once the processor is warm, a processing pass must allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchLeaf.h"

namespace {

using vovuvuzo::DisplayObject;
using vovuvuzo::EventListener;
namespace TouchPhase = vovuvuzo::TouchPhase;

using benchsupport::BenchLeaf;

constexpr int kSprites = 10;
constexpr int kLeavesPerSprite = 100;
constexpr double kLeafSize = 3.0;
constexpr double kFrame = 1.0 / 60.0;

// The engine, its stage and the tree: each sprite covers a 37.5 x 66.7 cell of a 10 x 10 grid of
// leaves; the stage, every sprite and every leaf listen for "touch".
struct Tree {
    vovuvuzo::Vovuvuzo engine{platform::Rectangle(0, 0, 375, 667)};
    std::size_t heard = 0;

    Tree() {
        engine.makeCurrent();
        vovuvuzo::Stage& stage = *engine.stage();
        const EventListener onTouch = EventListener::of([this] { ++heard; });
        stage.addEventListener(vovuvuzo::TouchEvent::TOUCH, onTouch);
        for (int s = 0; s < kSprites; ++s) {
            const auto group = std::make_shared<vovuvuzo::Sprite>();
            group->setX(s * 37.5);
            group->setY(s * 66.7);
            group->addEventListener(vovuvuzo::TouchEvent::TOUCH, onTouch);
            stage.addChild(group);
            for (int l = 0; l < kLeavesPerSprite; ++l) {
                const auto item = std::make_shared<BenchLeaf>(kLeafSize);
                item->setX((l % 10) * 3.7);
                item->setY((l / 10) * 6.6);
                item->addEventListener(vovuvuzo::TouchEvent::TOUCH, onTouch);
                group->addChild(item);
            }
        }
    }
};

Tree& tree() {
    static Tree instance;
    return instance;
}

// Runs one pass per iteration after a warm-up and reports allocations and microseconds per pass.
template <class Pass>
void measurePasses(benchmark::State& state, const char* allocationCounter, const char* timeCounter, Pass pass) {
    for (int warmUp = 0; warmUp < 16; ++warmUp) pass();
    const std::size_t before = testsupport::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) pass();
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters[allocationCounter] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters[timeCounter] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}

void BM_TouchPassTwoMovingFingers(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::TouchProcessor processor(t.engine.stage());
    // Each finger presses a leaf of its own sprite and then wiggles on it.
    processor.enqueue(0, TouchPhase::BEGAN, 1.0, 1.0);
    processor.enqueue(1, TouchPhase::BEGAN, 37.5 + 1.0, 66.7 + 1.0);
    processor.advanceTime(kFrame);
    int step = 0;
    measurePasses(state, "touch_pass_allocs", "touch_pass_us", [&] {
        const double offset = (++step % 2) * 0.5;
        processor.enqueue(0, TouchPhase::MOVED, 1.0 + offset, 1.0);
        processor.enqueue(1, TouchPhase::MOVED, 37.5 + 1.0 + offset, 66.7 + 1.0);
        processor.advanceTime(kFrame);
    });
    processor.dispose();
    benchmark::DoNotOptimize(t.heard);
}
BENCHMARK(BM_TouchPassTwoMovingFingers);

void BM_TouchPassHoverAcrossLeaves(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::TouchProcessor processor(t.engine.stage());
    int step = 0;
    // The mouse steps from leaf to leaf of the first sprite: every pass hit-tests the tree, and
    // the leaf it leaves gets the event first.
    measurePasses(state, "touch_hover_pass_allocs", "touch_hover_pass_us", [&] {
        const int leafIndex = ++step % kLeavesPerSprite;
        processor.enqueue(0, TouchPhase::HOVER, (leafIndex % 10) * 3.7 + 1.0, (leafIndex / 10) * 6.6 + 1.0);
        processor.advanceTime(kFrame);
    });
    processor.dispose();
    benchmark::DoNotOptimize(t.heard);
}
BENCHMARK(BM_TouchPassHoverAcrossLeaves);

}  // namespace
