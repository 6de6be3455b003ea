// 10,000 moving 32 x 32 point images from one atlas on a 375 x 667 point stage drawn into a 750 x 1334
// back buffer (headless GL: EGL surfaceless, Mesa), against a minimal program that moves the same
// sprites itself, writes their vertices into one buffer and draws them with one call per frame.
//
// GPU path, 600 frames each, medians of the wall-clock frame times (each frame waits for the driver):
// images_frame_ms (engine frame: advance, tree walk, batching, upload, draw, present), images_draw_calls,
// images_allocs_per_frame (steady state), raw_gl_frame_ms and images_vs_raw_gl. CPU side alone, with
// draws going to a context that does nothing: images_cpu_ns and images_raw_cpu_ns per image per frame
// and their ratio images_cpu_vs_raw, and upload_floats_per_quad, the 32-bit values the engine writes into
// vertex buffers per image per frame. Engine and minimal program run in alternating blocks of frames
// so that both see the same machine state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/agal/AgalAssembler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "platform/app/MainLoop.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "support/AllocationCounter.h"
#include "support/BenchMeasures.h"
#include "support/CountingGlContext3D.h"
#include "support/EngineStart.h"
#include "support/HeadlessGlBench.h"
#include "support/NullContext3D.h"

namespace {

using testsupport::CountingGlContext3D;
using benchsupport::median;

using vovuvuzo::VertexData;

constexpr int IMAGE_COUNT = 10000;
constexpr int FRAMES = 600;
constexpr int BLOCK_FRAMES = 50;
constexpr int WARM_UP_FRAMES = 10;
constexpr double STAGE_WIDTH = 375;
constexpr double STAGE_HEIGHT = 667;
constexpr double IMAGE_SIZE = 32;
constexpr double ATLAS_SCALE = 2;
constexpr int ATLAS_CELLS = 8;  // the atlas holds 8 x 8 pictures of 32 x 32 points
constexpr int ATLAS_PIXELS = static_cast<int>(ATLAS_CELLS * IMAGE_SIZE * ATLAS_SCALE);

// The minimal program's untinted textured quad shader and its constants.
const std::string RAW_VERTEX = "m44 op, va0, vc1 \nmov v1, va2      \n";
const std::string RAW_FRAGMENT = "tex  oc,  v1, fs0 <2d,clamp,linear,mipnone> \n";
constexpr std::array<double, 16> STAGE_PROJECTION = {
    2.0 / STAGE_WIDTH, 0, 0, 0, 0, -2.0 / STAGE_HEIGHT, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1,
};
constexpr std::array<double, 4> NO_TINT = {1, 1, 1, 1};

// Where each sprite is, where it goes per frame and which atlas cell it shows; the same for both
// programs. Sprites bounce off the stage's edges.
struct Sprite {
    double x, y, vx, vy;
    int cell;
};

std::vector<Sprite> makeSprites() {
    std::vector<Sprite> sprites(IMAGE_COUNT);
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < IMAGE_COUNT; ++i) {
        Sprite& sprite = sprites[static_cast<std::size_t>(i)];
        sprite.x = next() * (STAGE_WIDTH - IMAGE_SIZE);
        sprite.y = next() * (STAGE_HEIGHT - IMAGE_SIZE);
        sprite.vx = (next() - 0.5) * 4;
        sprite.vy = (next() - 0.5) * 4;
        sprite.cell = i % (ATLAS_CELLS * ATLAS_CELLS);
    }
    return sprites;
}

void move(Sprite& sprite) noexcept {
    sprite.x += sprite.vx;
    sprite.y += sprite.vy;
    if (sprite.x < 0 || sprite.x > STAGE_WIDTH - IMAGE_SIZE) sprite.vx = -sprite.vx;
    if (sprite.y < 0 || sprite.y > STAGE_HEIGHT - IMAGE_SIZE) sprite.vy = -sprite.vy;
}

// Cells of distinct colours, each with a transparent corner so that blending does real work.
std::shared_ptr<platform::BitmapData> atlasPicture() {
    auto atlas = std::make_shared<platform::BitmapData>(ATLAS_PIXELS, ATLAS_PIXELS, true, 0);
    const int cellPixels = ATLAS_PIXELS / ATLAS_CELLS;
    for (int cell = 0; cell < ATLAS_CELLS * ATLAS_CELLS; ++cell) {
        const int left = cell % ATLAS_CELLS * cellPixels;
        const int top = cell / ATLAS_CELLS * cellPixels;
        const std::uint32_t colour = 0xFF000000u | ((static_cast<std::uint32_t>(cell) * 2654435761u) & 0xFFFFFFu);
        atlas->fillRect(platform::Rectangle(left, top, cellPixels, cellPixels), colour);
        atlas->fillRect(platform::Rectangle(left, top, cellPixels / 4, cellPixels / 4), 0x80FFFFFF);
    }
    return atlas;
}

// The engine on a headless native stage of the iPhone's size, its stage scaled onto the back buffer,
// with the sprites as images of one atlas under its root.
struct EngineScene {
    std::shared_ptr<platform::HeadlessStage> native;
    std::shared_ptr<vovuvuzo::Vovuvuzo> engine;
    std::vector<std::shared_ptr<vovuvuzo::Image>> images;
    std::vector<Sprite> sprites = makeSprites();

    explicit EngineScene(platform::Context3DProvider provider)
        : native(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                           std::move(provider))),
          engine(std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, native)) {
        engine->stage()->setStageWidth(static_cast<int>(STAGE_WIDTH));
        engine->stage()->setStageHeight(static_cast<int>(STAGE_HEIGHT));
        benchsupport::makeReadyAndCurrent(*engine);
        const auto atlas = vovuvuzo::Texture::fromBitmapData(atlasPicture(), false, false, ATLAS_SCALE);
        std::vector<std::shared_ptr<vovuvuzo::Texture>> cells;
        for (int cell = 0; cell < ATLAS_CELLS * ATLAS_CELLS; ++cell) {
            const platform::Rectangle region(cell % ATLAS_CELLS * IMAGE_SIZE, cell / ATLAS_CELLS * IMAGE_SIZE,
                                             IMAGE_SIZE, IMAGE_SIZE);
            cells.push_back(vovuvuzo::Texture::fromTexture(atlas, &region));
        }
        auto& root = static_cast<vovuvuzo::Sprite&>(*engine->root());
        for (const Sprite& sprite : sprites) {
            auto image = std::make_shared<vovuvuzo::Image>(cells[static_cast<std::size_t>(sprite.cell)]);
            root.addChild(image);
            images.push_back(std::move(image));
        }
        engine->start();
    }
    ~EngineScene() { engine->dispose(); }

    void frame() {
        for (std::size_t i = 0; i < images.size(); ++i) {
            move(sprites[i]);
            images[i]->setX(sprites[i].x);
            images[i]->setY(sprites[i].y);
        }
        engine->nextFrame();
    }
};

// The minimal program: the sprites' vertices written straight into one array of 32-bit floats in the
// engine's layout, the form the vertex buffer holds, uploaded as they are and drawn with one call
// through the same GPU context interface.
struct RawScene {
    std::shared_ptr<platform::Context3D> context;
    std::shared_ptr<platform::Program3D> program;
    std::shared_ptr<platform::VertexBuffer3D> vertices;
    std::shared_ptr<platform::IndexBuffer3D> indices;
    std::shared_ptr<platform::Texture> texture;
    std::vector<float> data =
        std::vector<float>(static_cast<std::size_t>(4 * IMAGE_COUNT * VertexData::ELEMENTS_PER_VERTEX), 1.0f);
    std::vector<Sprite> sprites = makeSprites();

    explicit RawScene(std::shared_ptr<platform::Context3D> made) : context(std::move(made)) {
        context->configureBackBuffer(750, 1334, 0, false);
        context->setDepthTest(false, "always");
        vovuvuzo::AgalAssembler assembler;
        program = assembler.assemble2(*context, 1, RAW_VERTEX, RAW_FRAGMENT);
        vertices = context->createVertexBuffer(4 * IMAGE_COUNT, VertexData::ELEMENTS_PER_VERTEX, "dynamicDraw");
        std::vector<std::uint32_t> quadIndices;
        for (std::uint32_t first = 0; first < 4 * IMAGE_COUNT; first += 4) {
            quadIndices.insert(quadIndices.end(), {first, first + 1, first + 2, first + 1, first + 3, first + 2});
        }
        indices = context->createIndexBuffer(static_cast<int>(quadIndices.size()));
        indices->uploadFromVector(quadIndices, 0, static_cast<int>(quadIndices.size()));
        texture = context->createTexture(ATLAS_PIXELS, ATLAS_PIXELS, "bgra", false);
        texture->uploadFromBitmapData(*atlasPicture(), 0);
    }

    void writeVertices() noexcept {
        constexpr double cellSpan = 1.0 / ATLAS_CELLS;
        float* vertex = data.data();
        for (Sprite& sprite : sprites) {
            move(sprite);
            const double u = sprite.cell % ATLAS_CELLS * cellSpan;
            const double v = sprite.cell / ATLAS_CELLS * cellSpan;
            for (int corner = 0; corner < 4; ++corner, vertex += VertexData::ELEMENTS_PER_VERTEX) {
                const int right = corner & 1;
                const int bottom = corner >> 1;
                vertex[0] = static_cast<float>(sprite.x + right * IMAGE_SIZE);
                vertex[1] = static_cast<float>(sprite.y + bottom * IMAGE_SIZE);
                vertex[6] = static_cast<float>(u + right * cellSpan);
                vertex[7] = static_cast<float>(v + bottom * cellSpan);
            }
        }
    }

    void frame() {
        writeVertices();
        context->setRenderToBackBuffer();
        context->clear(0, 0, 0, 1);
        context->setBlendFactors("one", "oneMinusSourceAlpha");
        context->setProgram(program);
        context->setProgramConstantsFromVector("vertex", 0, NO_TINT);
        context->setProgramConstantsFromMatrix("vertex", 1, STAGE_PROJECTION, true);
        vertices->uploadFromVector(data, 0, 4 * IMAGE_COUNT);
        context->setVertexBufferAt(0, vertices, VertexData::POSITION_OFFSET, "float2");
        context->setVertexBufferAt(2, vertices, VertexData::TEXCOORD_OFFSET, "float2");
        context->setTextureAt(0, texture);
        context->drawTriangles(indices, 0, 2 * IMAGE_COUNT);
        context->present();
    }
};

template <class Frame>
double timeFrame(Frame&& frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double engineSeconds;
    double rawSeconds;
    double allocationsPerFrame;
    double drawsPerFrame;
    double uploadedValuesPerFrame;
};

// Where the engine's context counts its draw calls and the values written to its vertex buffers,
// when it does.
struct EngineCounts {
    const int* draws = nullptr;
    const benchsupport::NullContext3D* uploads = nullptr;
};

// Runs both programs FRAMES frames each in alternating blocks; finish() waits for the GPU.
template <class Finish>
Figures measure(EngineScene& engine, RawScene& raw, Finish finish, EngineCounts counts) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        engine.frame();
        raw.frame();
    }
    finish();
    std::vector<double> engineTimes;
    std::vector<double> rawTimes;
    engineTimes.reserve(FRAMES);
    rawTimes.reserve(FRAMES);
    std::size_t allocations = 0;
    const int drawsBefore = counts.draws ? *counts.draws : 0;
    const std::size_t uploadsBefore = counts.uploads ? counts.uploads->vertexValuesWritten() : 0;
    for (int block = 0; block < FRAMES / BLOCK_FRAMES; ++block) {
        for (int i = 0; i < BLOCK_FRAMES; ++i) {
            const std::size_t before = testsupport::allocationCount();
            engineTimes.push_back(timeFrame([&] {
                engine.frame();
                finish();
            }));
            allocations += testsupport::allocationCount() - before;
        }
        for (int i = 0; i < BLOCK_FRAMES; ++i) {
            rawTimes.push_back(timeFrame([&] {
                raw.frame();
                finish();
            }));
        }
    }
    const double draws = counts.draws ? static_cast<double>(*counts.draws - drawsBefore) / FRAMES : 0.0;
    const double uploads =
        counts.uploads ? static_cast<double>(counts.uploads->vertexValuesWritten() - uploadsBefore) / FRAMES : 0.0;
    return {median(engineTimes), median(rawTimes), static_cast<double>(allocations) / FRAMES, draws, uploads};
}

void BM_Images(benchmark::State& state) {
    const benchsupport::HeadlessGlBench gl;
    if (!gl.device()) {
        state.SkipWithError(benchsupport::HeadlessGlBench::NO_GL);
        return;
    }
    const std::shared_ptr<platform::GlDevice>& device = gl.device();
    const auto finishGl = [&gl] { gl.finish(); };
    try {
        for (auto _ : state) {
            std::shared_ptr<CountingGlContext3D> engineContext;
            EngineScene gpuEngine(CountingGlContext3D::provider(device, engineContext));
            RawScene gpuRaw(std::make_shared<platform::GlContext3D>(device, "baselineConstrained"));
            const Figures gpu = measure(gpuEngine, gpuRaw, finishGl, {&engineContext->draws, nullptr});

            std::shared_ptr<benchsupport::NullContext3D> cpuContext;
            EngineScene cpuEngine(benchsupport::NullContext3D::provider(cpuContext));
            RawScene cpuRaw(std::make_shared<benchsupport::NullContext3D>());
            const Figures cpu = measure(cpuEngine, cpuRaw, [] {}, {nullptr, cpuContext.get()});

            state.counters["images_frame_ms"] = gpu.engineSeconds * 1e3;
            state.counters["images_draw_calls"] = gpu.drawsPerFrame;
            state.counters["images_allocs_per_frame"] = gpu.allocationsPerFrame;
            state.counters["raw_gl_frame_ms"] = gpu.rawSeconds * 1e3;
            state.counters["images_vs_raw_gl"] = gpu.engineSeconds / gpu.rawSeconds;
            state.counters["images_cpu_ns"] = cpu.engineSeconds * 1e9 / IMAGE_COUNT;
            state.counters["images_raw_cpu_ns"] = cpu.rawSeconds * 1e9 / IMAGE_COUNT;
            state.counters["images_cpu_vs_raw"] = cpu.engineSeconds / cpu.rawSeconds;
            state.counters["upload_floats_per_quad"] = cpu.uploadedValuesPerFrame / IMAGE_COUNT;
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("images scene failed: ") + failure.what()).c_str());
    }
}
BENCHMARK(BM_Images)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
