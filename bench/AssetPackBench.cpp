// The game's generated asset pack: its size on disk, and loading it headless as the game does (the
// folders "textures/4x", "data" and "pe" through the asset manager at scale 2) against decoding
// its PNG files alone: the load should spend its time decoding.
//
// asset_pack_bytes: every file of the application directory, sounds included.
// asset_pack_load_ms: enqueue, loadQueue, main loop until the progress reaches 1.0 (textures go to
// a GPU context that does nothing, so uploads cost no driver time).
// asset_pack_decode_ms: the pack's PNG files, already in memory, decoded one after another.
// asset_pack_load_vs_decode: their ratio. Medians of alternating rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/media/ImageDecoder.h"
#include "support/AssetPackLoad.h"
#include "support/BenchMeasures.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int ROUNDS = 5;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double packBytes(const std::filesystem::path& pack) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pack)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return static_cast<double>(total);
}

std::vector<Bytes> packPictures(const std::filesystem::path& pack) {
    std::vector<Bytes> pictures;
    for (const char* folder : benchsupport::ASSET_PACK_FOLDERS) {
        for (const auto& entry : std::filesystem::directory_iterator(pack / folder)) {
            if (entry.path().extension() != ".png") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return pictures;
}

double decodeAlone(const std::vector<Bytes>& pictures) {
    const Clock::time_point start = Clock::now();
    for (const Bytes& picture : pictures) benchmark::DoNotOptimize(platform::ImageDecoder::decode(picture));
    return millisecondsSince(start);
}

void BM_AssetPackLoad(benchmark::State& state) {
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    platform::File::setApplicationDirectory(QM_ASSET_PACK_DIR);
    try {
        const std::vector<Bytes> pictures = packPictures(QM_ASSET_PACK_DIR);
        const benchsupport::NullGpuEngine engine;
        decodeAlone(pictures);  // warms the decoder and the file cache
        for (auto _ : state) {
            std::vector<double> loads;
            std::vector<double> decodes;
            for (int round = 0; round < ROUNDS; ++round) {
                loads.push_back(benchsupport::loadAssetPackMs());
                decodes.push_back(decodeAlone(pictures));
            }
            state.counters["asset_pack_bytes"] = packBytes(QM_ASSET_PACK_DIR);
            state.counters["asset_pack_load_ms"] = benchsupport::median(loads);
            state.counters["asset_pack_decode_ms"] = benchsupport::median(decodes);
            state.counters["asset_pack_load_vs_decode"] = benchsupport::median(loads) / benchsupport::median(decodes);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("asset pack loading failed: ") + failure.what()).c_str());
    }
    platform::File::setApplicationDirectory("");
    platform::Trace::setSink(previousSink);
}
BENCHMARK(BM_AssetPackLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
