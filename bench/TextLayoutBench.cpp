// One 100-character text in the built-in mini font re-laid out into a quad batch, as a text field
// does each time its contents change: the batch is emptied and BitmapFont::fillQuadBatch wraps,
// aligns and adds the glyphs again. Reports text_relayout_us (microseconds per relayout) and
// text_relayout_allocs (allocations per relayout once the pools have grown; the target is 0).
// The glyph texture holds no GPU memory: only the CPU side of the layout is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/display/QuadBatch.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/textures/Texture.h"
#include "support/AllocationCounter.h"

namespace {

// The mini font's sheet size, without a native texture behind it.
class SheetSizedTexture : public vovuvuzo::Texture {
public:
    double width() const noexcept override { return vovuvuzo::MiniBitmapFont::BITMAP_WIDTH; }
    double height() const noexcept override { return vovuvuzo::MiniBitmapFont::BITMAP_HEIGHT; }
    double scale() const noexcept override { return 1.0; }
};

constexpr std::string_view TEXT =
    "Score 1234 - Best 98765\nThe quick brown fox jumps over the lazy dog; "
    "pack my box with five dozen jug";
static_assert(TEXT.size() == 100);

void BM_TextRelayout(benchmark::State& state) {
    vovuvuzo::BitmapFont font(std::make_shared<SheetSizedTexture>(), vovuvuzo::MiniBitmapFont::xml());
    vovuvuzo::QuadBatch batch;
    const auto relayout = [&] {
        batch.reset();
        font.fillQuadBatch(batch, 120, 80, TEXT, vovuvuzo::BitmapFont::NATIVE_SIZE, 0xFFFFFF, "center", "center");
    };
    relayout();  // grows the pools and the batch to the text's size

    const std::size_t allocationsBefore = testsupport::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        relayout();
        benchmark::DoNotOptimize(batch.numQuads());
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const auto allocations = static_cast<double>(testsupport::allocationCount() - allocationsBefore);
    state.counters["text_relayout_us"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
    state.counters["text_relayout_allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["text_relayout_quads"] = batch.numQuads();
}

BENCHMARK(BM_TextRelayout);

}  // namespace
