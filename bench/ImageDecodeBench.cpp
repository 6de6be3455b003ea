// Refusing pictures whose headers declare more pixels than a bitmap holds: a 79-byte PNG of
// 20000 x 20000, a 652-byte JPEG of 65500 x 65500 and a 43-byte GIF of 65535 x 65535 pixels (the
// crafted inputs of the image-decoding fuzz corpus). decode_huge_header_ms is the time to refuse
// all three.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/File.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"

namespace {

void BM_DecodeHugeHeader(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const char* name : {"huge-header.png", "huge-header.jpg", "huge-header.gif"}) {
        pictures.push_back(platform::File(std::string(IMAGE_DECODE_CORPUS) + "/" + name).readBytes());
    }
    std::chrono::duration<double, std::milli> elapsed{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::vector<std::uint8_t>& picture : pictures) {
            try {
                benchmark::DoNotOptimize(platform::ImageDecoder::decode(picture));
                state.SkipWithError("a picture beyond the bitmap limit was decoded");
                return;
            } catch (const platform::Error&) {
            }
        }
        elapsed += std::chrono::steady_clock::now() - start;
    }
    state.counters["decode_huge_header_ms"] =
        benchmark::Counter(elapsed.count() / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_DecodeHugeHeader)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace
