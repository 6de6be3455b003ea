// VertexData throughput on a full batch (10,000 quads of 4 vertices): copying vertices into a
// batch's data with their positions mapped through a matrix, and copying them as they stand.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/utils/VertexData.h"
#include "platform/geom/Matrix.h"

namespace {

using vovuvuzo::VertexData;

constexpr int QUAD_COUNT = 10000;
constexpr int VERTEX_COUNT = 4 * QUAD_COUNT;

// Quads of 16 x 16 points on a grid, tinted and textured, colours premultiplied.
VertexData sourceQuads() {
    VertexData data(VERTEX_COUNT, true);
    for (int quad = 0; quad < QUAD_COUNT; ++quad) {
        const double left = (quad % 100) * 3.5;
        const double top = (quad / 100) * 6.5;
        for (int corner = 0; corner < 4; ++corner) {
            const int vertex = 4 * quad + corner;
            const double u = corner % 2;
            const double v = corner / 2;
            data.setPosition(vertex, left + 16.0 * u, top + 16.0 * v);
            data.setTexCoords(vertex, u, v);
            data.setColorAndAlpha(vertex, (static_cast<std::uint32_t>(quad) * 2654435761u) & 0xFFFFFFu, 0.8);
        }
    }
    return data;
}

// Millions of vertices per second, from the benchmark's own timing.
benchmark::Counter megaverticesPerSecond(benchmark::IterationCount iterations) {
    return benchmark::Counter(static_cast<double>(iterations) * VERTEX_COUNT / 1e6, benchmark::Counter::kIsRate);
}

void BM_VertexDataCopyTransformed(benchmark::State& state) {
    const VertexData source = sourceQuads();
    VertexData target(VERTEX_COUNT, true);
    platform::Matrix matrix;
    matrix.rotate(0.3);
    matrix.scale(1.5, 0.75);
    matrix.translate(40.0, 12.0);
    for (auto _ : state) {
        source.copyTransformedTo(target, 0, &matrix);
        benchmark::DoNotOptimize(target.rawData().data());
        benchmark::ClobberMemory();
    }
    state.counters["vertexdata_transform_mvertices_per_s"] = megaverticesPerSecond(state.iterations());
}
BENCHMARK(BM_VertexDataCopyTransformed);

void BM_VertexDataCopy(benchmark::State& state) {
    const VertexData source = sourceQuads();
    VertexData target(VERTEX_COUNT, true);
    for (auto _ : state) {
        source.copyTo(target);
        benchmark::DoNotOptimize(target.rawData().data());
        benchmark::ClobberMemory();
    }
    state.counters["vertexdata_copy_mvertices_per_s"] = megaverticesPerSecond(state.iterations());
}
BENCHMARK(BM_VertexDataCopy);

}  // namespace
