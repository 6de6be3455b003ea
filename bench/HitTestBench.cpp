// The play screen's hit test per frame: the character's four shapes against eight obstacles of
// six shapes each, every shape re-centred first, with no contact (so every pair is tested). It must
// allocate nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>

#include "game/level/HItTester.h"
#include "game/level/RectangleShape.h"
#include "game/level/Round.h"
#include "support/AllocationCounter.h"

namespace {

using game::HItTester;
using game::RectangleShape;
using game::Round;

constexpr std::size_t OBSTACLE_COUNT = 8;

HItTester::ShapeList characterShapes() {
    return {std::make_shared<RectangleShape>(4.525, -0.8, 26.35, 21.1, 0.0), std::make_shared<Round>(-2.925, -5.15, 30.1),
            std::make_shared<Round>(19.525, -0.225, 16.25), std::make_shared<Round>(5.525, 11.525, 16.25)};
}

// An obstacle's shapes: the upper block's three, then the lower block's three.
HItTester::ShapeList obstacleShapes() {
    return {std::make_shared<RectangleShape>(0.0, -198.875, 50.0, 353.0, 0.0), std::make_shared<Round>(0.0, -364.85, 60.0),
            std::make_shared<Round>(0.0, -34.35, 60.0), std::make_shared<RectangleShape>(0.5, 200.475, 50.0, 353.0, 0.0),
            std::make_shared<Round>(0.0, 34.5, 60.0), std::make_shared<Round>(0.0, 365.0, 60.0)};
}

void BM_HitTestFrame(benchmark::State& state) {
    const HItTester::ShapeList character = characterShapes();
    std::array<HItTester::ShapeList, OBSTACLE_COUNT> obstacles;
    for (auto& obstacle : obstacles) obstacle = obstacleShapes();
    // The character at (100, 300) inside the gap of every obstacle: lane centre 275, 80 up and down.
    constexpr double laneY = 275.0;
    constexpr double extent = 80.0;
    bool hit = false;
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) {
        for (const auto& shape : character) shape->setCenter(100.0, 300.0);
        for (std::size_t index = 0; index < OBSTACLE_COUNT; ++index) {
            const double x = 90.0 + 40.0 * static_cast<double>(index);
            for (std::size_t shape = 0; shape < 3; ++shape) obstacles[index][shape]->setCenter(x, laneY - extent);
            for (std::size_t shape = 3; shape < 6; ++shape) obstacles[index][shape]->setCenter(x, laneY + extent);
            hit = hit || HItTester::shapeArrHitTest(character, obstacles[index]);
        }
        benchmark::DoNotOptimize(hit);
    }
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    if (hit) state.SkipWithError("the character touched an obstacle");
    state.counters["hit_test_allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["hit_test_frame_ns"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e9,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitTestFrame);

}  // namespace
