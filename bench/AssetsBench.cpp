// Loading a folder of 20 texture atlases (1024 x 1024 PNG pictures with their XML) through the asset
// manager, against decoding the same PNG files one after another in a loop: the load should spend its
// time decoding, not waiting on timers, turns of the main loop or file reads.
//
// assets_load_ms: enqueue the folder, loadQueue, run the main loop until the progress reaches 1.0
// (textures go to a GPU context that does nothing, so uploads cost no driver time).
// assets_decode_ms: the 20 files' bytes, already in memory, decoded on the main thread.
// assets_load_vs_decode: their ratio. Medians of alternating rounds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/PngEncoder.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "support/BenchMeasures.h"
#include "support/EngineStart.h"
#include "support/NullContext3D.h"

namespace {

using benchsupport::median;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int ATLAS_COUNT = 20;
constexpr int ATLAS_SIDE = 1024;
constexpr int CELLS = 8;  // each atlas holds 8 x 8 regions
constexpr int ROUNDS = 3;

// A picture with smooth gradients, hard-edged cells and some noise, so that it compresses about as
// well as drawn game art does.
Bytes encodeAtlasPicture(int seed) {
    platform::BitmapData picture(ATLAS_SIDE, ATLAS_SIDE, true, 0);
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed);
    const int cell = ATLAS_SIDE / CELLS;
    for (int y = 0; y < ATLAS_SIDE; ++y) {
        for (int x = 0; x < ATLAS_SIDE; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int inCellX = x % cell;
            const int inCellY = y % cell;
            const bool shape =
                (inCellX - cell / 2) * (inCellX - cell / 2) + (inCellY - cell / 2) * (inCellY - cell / 2) <
                (cell / 3) * (cell / 3);
            const std::uint32_t alpha = shape ? 0xFFu : 0u;
            const std::uint32_t red = static_cast<std::uint32_t>(x / 4 + seed * 11) & 0xFFu;
            const std::uint32_t green = static_cast<std::uint32_t>(y / 4) & 0xFFu;
            const std::uint32_t blue =
                ((static_cast<std::uint32_t>((x / cell + y / cell) * 40)) + (noise & 0x0Fu)) & 0xFFu;
            picture.setPixel32(x, y, alpha << 24 | red << 16 | green << 8 | blue);
        }
    }
    return platform::PngEncoder::encode(picture);
}

std::string atlasXml(const std::string& imagePath) {
    std::string xml = "<TextureAtlas imagePath=\"" + imagePath + "\">\n";
    const int cell = ATLAS_SIDE / CELLS;
    for (int index = 0; index < CELLS * CELLS; ++index) {
        xml += "  <SubTexture name=\"" + imagePath.substr(0, imagePath.find('.')) + "_" + std::to_string(index) +
               "\" x=\"" + std::to_string(index % CELLS * cell) + "\" y=\"" + std::to_string(index / CELLS * cell) +
               "\" width=\"" + std::to_string(cell) + "\" height=\"" + std::to_string(cell) + "\"/>\n";
    }
    return xml + "</TextureAtlas>\n";
}

// The folder of atlases, removed at the end.
struct AtlasFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qm-assets-bench-" + std::to_string(::getpid()));
    std::vector<Bytes> pictures;

    AtlasFolder() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (int index = 0; index < ATLAS_COUNT; ++index) {
            const std::string name = "atlas" + std::to_string(index);
            pictures.push_back(encodeAtlasPicture(index));
            std::ofstream(path / (name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(pictures.back().data()),
                       static_cast<std::streamsize>(pictures.back().size()));
            std::ofstream(path / (name + ".xml")) << atlasXml(name + ".png");
        }
    }
    ~AtlasFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    AtlasFolder(const AtlasFolder&) = delete;
    AtlasFolder& operator=(const AtlasFolder&) = delete;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double loadFolder(const AtlasFolder& folder) {
    const auto manager = std::make_shared<vovuvuzo::AssetManager>();
    manager->setVerbose(false);
    platform::RunLoop loop(nullptr);
    bool done = false;
    const Clock::time_point start = Clock::now();
    manager->enqueue(platform::File(folder.path.string()));
    manager->loadQueue([&done](double ratio) { done = ratio == 1.0; });
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    while (!done) {
        if (Clock::now() > deadline) throw std::runtime_error("the asset manager never reported 1.0");
        loop.runTurn();
    }
    const double elapsed = millisecondsSince(start);
    if (manager->getTextureNames().size() != static_cast<std::size_t>(ATLAS_COUNT * CELLS * CELLS)) {
        throw std::runtime_error("not every atlas region was registered");
    }
    manager->purge();
    return elapsed;
}

double decodeAlone(const AtlasFolder& folder) {
    const Clock::time_point start = Clock::now();
    for (const Bytes& picture : folder.pictures) {
        benchmark::DoNotOptimize(platform::ImageDecoder::decode(picture));
    }
    return millisecondsSince(start);
}

void BM_AssetsLoadFolder(benchmark::State& state) {
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    try {
        const AtlasFolder folder;
        const auto native = std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                                      benchsupport::NullContext3D::provider());
        const auto engine =
            std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native);
        benchsupport::makeReadyAndCurrent(*engine);
        decodeAlone(folder);  // warms the decoder and the file cache
        for (auto _ : state) {
            std::vector<double> loads;
            std::vector<double> decodes;
            for (int round = 0; round < ROUNDS; ++round) {
                loads.push_back(loadFolder(folder));
                decodes.push_back(decodeAlone(folder));
            }
            state.counters["assets_load_ms"] = median(loads);
            state.counters["assets_decode_ms"] = median(decodes);
            state.counters["assets_load_vs_decode"] = median(loads) / median(decodes);
        }
        engine->dispose();
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("asset loading failed: ") + failure.what()).c_str());
    }
    platform::Trace::setSink(previousSink);
}
BENCHMARK(BM_AssetsLoadFolder)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
