// Decoding pictures, and refusing pictures whose headers declare more pixels than a bitmap holds.
//
// png_decode_ms_per_mpix, jpeg_decode_ms_per_mpix, gif_decode_ms_per_mpix: the median time to
// decode one 1024 x 1024 picture of each format, made in memory, per million pixels: a transparent
// PNG drawn like a texture atlas (shapes on a clear ground, gradients, a little noise), an opaque
// JPEG of gradients and noise at quality 90, and a GIF of 160 colours on a transparent ground.
//
// decode_huge_header_ms: the time to refuse a 79-byte PNG of 20000 x 20000, a 652-byte JPEG of
// 65500 x 65500, a 43-byte GIF of 65535 x 65535 pixels and a 41-byte GIF whose second frame
// declares 65535 x 65535 (the crafted inputs of the image-decoding fuzz corpus).
//
// jpeg_empty_scans_ms: the time to decode or refuse a 7 KB progressive JPEG of the same corpus that
// declares 4096 x 4096 pixels and holds 480 scans without data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"
#include "support/BenchMeasures.h"
#include "support/PictureFiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int SIDE = 1024;
constexpr int CELL = 128;
constexpr double MEGAPIXELS = SIDE * SIDE / 1e6;

enum class Look { Atlas, Photo, FewColours };

// Straight ARGB of one pixel of the picture; noise is a running xorshift state.
std::uint32_t pixelAt(Look look, int x, int y, std::uint32_t& noise) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const int dx = x % CELL - CELL / 2;
    const int dy = y % CELL - CELL / 2;
    const bool shape = dx * dx + dy * dy < (CELL / 3) * (CELL / 3);
    const auto red = static_cast<std::uint32_t>(x / 4) & 0xFFu;
    const auto green = static_cast<std::uint32_t>(y / 4) & 0xFFu;
    const auto blue = static_cast<std::uint32_t>((x / CELL + y / CELL) * 40) & 0xFFu;
    switch (look) {
        case Look::Atlas:
            return (shape ? 0xFF000000u : 0u) | red << 16 | green << 8 | ((blue + (noise & 0x0Fu)) & 0xFFu);
        case Look::Photo:
            return 0xFF000000u | red << 16 | green << 8 | ((blue + (noise & 0x1Fu)) & 0xFFu);
        case Look::FewColours:
            if (!shape) return 0;
            return 0xFF000000u | (red / 52 * 52) << 16 | (green / 64 * 64) << 8 | (x / CELL + y / CELL) % 8 * 32;
    }
    return 0;
}

platform::BitmapData picture(Look look) {
    platform::BitmapData bitmap(SIDE, SIDE, look != Look::Photo);
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) bitmap.setPixel32(x, y, pixelAt(look, x, y, noise));
    }
    return bitmap;
}

void measureDecode(benchmark::State& state, const Bytes& file, const char* counter) {
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(platform::ImageDecoder::decode(file));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters[counter] = benchmark::Counter(benchsupport::median(milliseconds) / MEGAPIXELS);
}

void BM_PngDecode(benchmark::State& state) {
    measureDecode(state, testsupport::encodePng(picture(Look::Atlas)), "png_decode_ms_per_mpix");
}

void BM_JpegDecode(benchmark::State& state) {
    measureDecode(state, testsupport::encodeJpeg(picture(Look::Photo), 90), "jpeg_decode_ms_per_mpix");
}

void BM_GifDecode(benchmark::State& state) {
    measureDecode(state, testsupport::encodeGif(picture(Look::FewColours)), "gif_decode_ms_per_mpix");
}

void BM_DecodeHugeHeader(benchmark::State& state) {
    std::vector<Bytes> pictures;
    for (const char* name : {"huge-header.png", "huge-header.jpg", "huge-header.gif", "huge-later-frame.gif"}) {
        pictures.push_back(testsupport::craftedPicture(name));
    }
    std::chrono::duration<double, std::milli> elapsed{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const Bytes& file : pictures) {
            try {
                benchmark::DoNotOptimize(platform::ImageDecoder::decode(file));
                state.SkipWithError("a picture beyond the bitmap limit was decoded");
                return;
            } catch (const platform::Error&) {
            }
        }
        elapsed += Clock::now() - start;
    }
    state.counters["decode_huge_header_ms"] =
        benchmark::Counter(elapsed.count() / static_cast<double>(state.iterations()));
}

void BM_DecodeEmptyScans(benchmark::State& state) {
    const Bytes file = testsupport::craftedPicture("empty-scans.jpg");
    std::chrono::duration<double, std::milli> elapsed{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        try {
            benchmark::DoNotOptimize(platform::ImageDecoder::decode(file));
        } catch (const platform::Error&) {
        }
        elapsed += Clock::now() - start;
    }
    state.counters["jpeg_empty_scans_ms"] = benchmark::Counter(elapsed.count() / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_GifDecode)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DecodeHugeHeader)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_DecodeEmptyScans)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace
