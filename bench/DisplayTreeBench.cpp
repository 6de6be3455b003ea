// Walks, hit-tests and measures a display tree of 10,000 leaves (100 sprites of 100 leaves on the
// stage): once the tree and the pools are warm, hit tests, bounds, broadcasts and the enter-frame
// broadcast must allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/render/RenderSupport.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchLeaf.h"

namespace {

using vovuvuzo::DisplayObject;
using vovuvuzo::EventListener;

using benchsupport::BenchLeaf;

constexpr int kSprites = 100;
constexpr int kLeavesPerSprite = 100;

// The engine, its stage and the tree; every hundredth leaf listens for "custom" and "enterFrame".
struct Tree {
    vovuvuzo::Vovuvuzo engine{platform::Rectangle(0, 0, 375, 667)};
    std::vector<platform::Point> probes;
    // Counts calls to the shared listener across all benchmarks; with 100 listening leaves, one
    // "custom" broadcast that reaches all of them adds 100.
    std::size_t heard = 0;

    // makeCurrent comes first so the stage and objects built below belong to this engine.
    Tree() {
        engine.makeCurrent();
        vovuvuzo::Stage& stage = *engine.stage();
        const EventListener onEvent = EventListener::of([this] { ++heard; });
        // Sprites sit on a 10 x 10 grid over the 375 x 667 stage, e.g. s = 23 lands at (112.5,
        // 133.4); each leaf grid inside is 10 x 10 at 3.7 x 6.6 spacing.
        for (int s = 0; s < kSprites; ++s) {
            const auto group = std::make_shared<vovuvuzo::Sprite>();
            group->setX((s % 10) * 37.5);
            group->setY((s / 10) * 66.7);
            group->setRotation(s * 0.01);
            stage.addChild(group);
            for (int l = 0; l < kLeavesPerSprite; ++l) {
                const auto item = std::make_shared<BenchLeaf>(3.0);
                item->setX((l % 10) * 3.7);
                item->setY((l / 10) * 6.6);
                item->setScaleX(1.0 + l * 0.001);
                group->addChild(item);
                // Only the first leaf of each sprite listens, so 100 of the 10,000 leaves.
                if (l == 0) {
                    item->addEventListener("custom", onEvent);
                    item->addEventListener(vovuvuzo::Event::ENTER_FRAME, onEvent);
                }
            }
        }
        // The modulo keeps each of the 64 probes inside the stage, e.g. i = 11 gives (32.5,
        // 444.5).
        for (int i = 0; i < 64; ++i) probes.emplace_back((i * 37) % 375 + 0.5, (i * 101) % 667 + 0.5);
    }
};

// Built once on first use and shared, so later benchmarks run on the tree (and pools) that earlier
// ones left.
Tree& tree() {
    static Tree instance;
    return instance;
}

// Runs the work once to warm the pools, then times it and reports its allocations per run.
template <class Work>
void measure(benchmark::State& state, const char* allocationCounter, Work work) {
    // The untimed first run lets pools and lists grow before counting, so only steady-state
    // allocations are reported, averaged per iteration.
    work();
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) work();
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters[allocationCounter] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

void BM_DisplayTreeHitTest(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::Stage& stage = *t.engine.stage();
    std::size_t hits = 0;
    measure(state, "hittest_allocs", [&] {
        // A probe counts as a hit when the result is anything other than the stage itself.
        for (const platform::Point& probe : t.probes) hits += stage.hitTest(probe, true) != &stage;
    });
    benchmark::DoNotOptimize(hits);
    // Reports one item per probe, so 64 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(t.probes.size()));
}
BENCHMARK(BM_DisplayTreeHitTest);

void BM_DisplayTreeBounds(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::Stage& stage = *t.engine.stage();
    platform::Rectangle bounds;
    measure(state, "bounds_allocs", [&] { stage.getBounds(&stage, bounds); });
    benchmark::DoNotOptimize(bounds);
}
BENCHMARK(BM_DisplayTreeBounds);

void BM_DisplayTreeRenderWalk(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::Stage& stage = *t.engine.stage();
    vovuvuzo::RenderSupport support;
    measure(state, "render_walk_allocs", [&] {
        // Each run is a whole render pass: start the frame, walk the tree, then finish the open
        // quad batch.
        support.nextFrame();
        stage.render(support, 1.0);
        support.finishQuadBatch();
    });
}
BENCHMARK(BM_DisplayTreeRenderWalk);

void BM_DisplayTreeBroadcast(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::Stage& stage = *t.engine.stage();
    measure(state, "broadcast_allocs", [&] { stage.broadcastEventWith("custom"); });
    // Keeps the listeners' counting observable so the broadcast work is not dropped.
    benchmark::DoNotOptimize(t.heard);
}
BENCHMARK(BM_DisplayTreeBroadcast);

void BM_DisplayTreeEnterFrame(benchmark::State& state) {
    Tree& t = tree();
    vovuvuzo::Stage& stage = *t.engine.stage();
    measure(state, "enterframe_allocs", [&] { stage.advanceTime(1.0 / 60.0); });
    benchmark::DoNotOptimize(t.heard);
}
BENCHMARK(BM_DisplayTreeEnterFrame);

}  // namespace
