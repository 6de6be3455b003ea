// A sprite of 1,000 still 16 x 16 point images from one atlas on a 375 x 667 point stage drawn into a
// 750 x 1334 back buffer (headless GL: EGL surfaceless, Mesa), once as it is and once flattened.
//
// Medians of the wall-clock frame times of whole engine frames (each waits for the driver), the two
// trees measured in alternating blocks of frames so that both see the same machine state:
// unflattened_frame_ms (the tree is walked and its quads batched every frame), flattened_frame_ms (the
// compiled batches are drawn, one draw call each) and flattened_draw_calls per frame. The CPU side
// alone, with draws going to a context that does nothing: unflattened_cpu_us and flattened_cpu_us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "platform/app/MainLoop.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "support/BenchMeasures.h"
#include "support/CountingGlContext3D.h"
#include "support/EngineStart.h"
#include "support/HeadlessGlBench.h"
#include "support/NullContext3D.h"

namespace {

using testsupport::CountingGlContext3D;
using benchsupport::median;

constexpr int IMAGE_COUNT = 1000;
constexpr int FRAMES = 400;
constexpr int BLOCK_FRAMES = 50;
constexpr int WARM_UP_FRAMES = 10;
constexpr int COLUMNS = 40;
constexpr double IMAGE_SIZE = 16;
constexpr int ATLAS_CELLS = 4;  // 4 x 4 pictures of 16 x 16 points at scale 2
constexpr int ATLAS_PIXELS = static_cast<int>(ATLAS_CELLS * IMAGE_SIZE * 2);

std::shared_ptr<platform::BitmapData> atlasPicture() {
    auto atlas = std::make_shared<platform::BitmapData>(ATLAS_PIXELS, ATLAS_PIXELS, true, 0);
    const int cellPixels = ATLAS_PIXELS / ATLAS_CELLS;
    for (int cell = 0; cell < ATLAS_CELLS * ATLAS_CELLS; ++cell) {
        const std::uint32_t colour = 0xFF000000u | ((static_cast<std::uint32_t>(cell) * 2654435761u) & 0xFFFFFFu);
        atlas->fillRect(platform::Rectangle(cell % ATLAS_CELLS * cellPixels, cell / ATLAS_CELLS * cellPixels,
                                            cellPixels, cellPixels),
                        colour);
    }
    return atlas;
}

// The engine on a headless native stage of the iPhone's size with the sprite of images under its root.
struct FlattenScene {
    std::shared_ptr<platform::HeadlessStage> native;
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine;
    std::shared_ptr<vovuvuzo::Sprite> sprite = std::make_shared<vovuvuzo::Sprite>();

    explicit FlattenScene(platform::Context3DProvider provider)
        : native(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                           std::move(provider))),
          engine(std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native)) {
        engine->stage()->setStageWidth(375);
        engine->stage()->setStageHeight(667);
        benchsupport::makeReadyAndCurrent(*engine);
        const auto atlas = vovuvuzo::Texture::fromBitmapData(atlasPicture(), false, false, 2);
        for (int i = 0; i < IMAGE_COUNT; ++i) {
            const int cell = i % (ATLAS_CELLS * ATLAS_CELLS);
            const platform::Rectangle region(cell % ATLAS_CELLS * IMAGE_SIZE, cell / ATLAS_CELLS * IMAGE_SIZE,
                                             IMAGE_SIZE, IMAGE_SIZE);
            auto image = std::make_shared<vovuvuzo::Image>(vovuvuzo::Texture::fromTexture(atlas, &region));
            image->setX(i % COLUMNS * 9.0);
            image->setY(i / COLUMNS * 25.0);
            sprite->addChild(std::move(image));
        }
        static_cast<vovuvuzo::Sprite&>(*engine->root()).addChild(sprite);
        engine->start();
    }
    ~FlattenScene() { engine->dispose(); }
};

// One engine frame and the wait for the driver, in seconds.
template <class Finish>
double timeFrame(FlattenScene& scene, Finish finish) {
    const auto start = std::chrono::steady_clock::now();
    scene.engine->nextFrame();
    finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double walkedSeconds;
    double flatSeconds;
    double flatDrawsPerFrame;
};

// Median frame times of the sprite unflattened and flattened, in alternating blocks of frames.
template <class Finish>
Figures measure(FlattenScene& scene, Finish finish, const int* draws) {
    std::vector<double> flatTimes;
    std::vector<double> walkedTimes;
    int flatDraws = 0;
    for (int block = 0; block < FRAMES / BLOCK_FRAMES; ++block) {
        scene.sprite->unflatten();
        for (int i = 0; i < WARM_UP_FRAMES; ++i) timeFrame(scene, finish);
        for (int i = 0; i < BLOCK_FRAMES; ++i) walkedTimes.push_back(timeFrame(scene, finish));
        scene.sprite->flatten();
        for (int i = 0; i < WARM_UP_FRAMES; ++i) timeFrame(scene, finish);
        const int drawsBefore = draws ? *draws : 0;
        for (int i = 0; i < BLOCK_FRAMES; ++i) flatTimes.push_back(timeFrame(scene, finish));
        flatDraws += draws ? *draws - drawsBefore : 0;
    }
    return {median(walkedTimes), median(flatTimes), static_cast<double>(flatDraws) / FRAMES};
}

void BM_Flatten(benchmark::State& state) {
    const benchsupport::HeadlessGlBench gl;
    if (!gl.device()) {
        state.SkipWithError(benchsupport::HeadlessGlBench::NO_GL);
        return;
    }
    const std::shared_ptr<platform::GlDevice>& device = gl.device();
    const auto finishGl = [&gl] { gl.finish(); };
    try {
        for (auto _ : state) {
            std::shared_ptr<CountingGlContext3D> context;
            FlattenScene gpuScene(CountingGlContext3D::provider(device, context));
            const Figures gpu = measure(gpuScene, finishGl, &context->draws);
            FlattenScene cpuScene(benchsupport::NullContext3D::provider());
            const Figures cpu = measure(cpuScene, [] {}, nullptr);
            state.counters["unflattened_frame_ms"] = gpu.walkedSeconds * 1e3;
            state.counters["flattened_frame_ms"] = gpu.flatSeconds * 1e3;
            state.counters["flattened_draw_calls"] = gpu.flatDrawsPerFrame;
            state.counters["unflattened_cpu_us"] = cpu.walkedSeconds * 1e6;
            state.counters["flattened_cpu_us"] = cpu.flatSeconds * 1e6;
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("flatten scene failed: ") + failure.what()).c_str());
    }
}
BENCHMARK(BM_Flatten)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
