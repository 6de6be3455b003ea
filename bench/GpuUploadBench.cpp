// A steady frame on headless GL (EGL surfaceless, Mesa): upload a batch of 40,000 vertices, set
// program, constants and texture, draw, and wait until the driver has finished. Reports the frame
// time (wall clock: the driver rasterises on its own threads) and the GL objects created per
// frame, which must be none: uploads reuse their buffers.
#include <benchmark/benchmark.h>

#include <EGL/egl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/agal/AgalAssembler.h"
#include "engine/utils/VertexData.h"
#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/gpu/SoftwareGlDriver.h"
#include "platform/media/BitmapData.h"
#include "support/BenchMeasures.h"

namespace {


using vovuvuzo::VertexData;

constexpr int QUAD_COUNT = 10000;
constexpr int VERTEX_COUNT = 4 * QUAD_COUNT;
constexpr int STAGE_WIDTH = 375;
constexpr int STAGE_HEIGHT = 667;
constexpr int BACK_BUFFER_WIDTH = 750;
constexpr int BACK_BUFFER_HEIGHT = 1334;
constexpr std::uint32_t CLEAR_COLOR = 0xFF000000;

// The engine's tinted textured quad-batch program.
const std::string BATCH_VERTEX = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
const std::string BATCH_FRAGMENT = "tex ft1,  v1, fs0 <2d,clamp,linear,mipnone> \nmul  oc, ft1,  v0       \n";

// Every GL call that creates an object passes through a counting function on its way to the driver.
std::size_t sObjectsCreated = 0;

using GenNames = void(APIENTRYP)(GLsizei, GLuint*);

#define QM_COUNTED_GEN(name)                                     \
    GenNames real##name = nullptr;                               \
    void APIENTRY counted##name(GLsizei count, GLuint* names) {  \
        sObjectsCreated += static_cast<std::size_t>(count);      \
        real##name(count, names);                                \
    }

QM_COUNTED_GEN(GenBuffers)
QM_COUNTED_GEN(GenVertexArrays)
QM_COUNTED_GEN(GenTextures)
QM_COUNTED_GEN(GenSamplers)
QM_COUNTED_GEN(GenFramebuffers)
QM_COUNTED_GEN(GenRenderbuffers)

#undef QM_COUNTED_GEN

PFNGLCREATESHADERPROC realCreateShader = nullptr;
GLuint APIENTRY countedCreateShader(GLenum type) {
    ++sObjectsCreated;
    return realCreateShader(type);
}

PFNGLCREATEPROGRAMPROC realCreateProgram = nullptr;
GLuint APIENTRY countedCreateProgram() {
    ++sObjectsCreated;
    return realCreateProgram();
}

void* countingProcAddress(const char* name) {
    void* real = reinterpret_cast<void*>(eglGetProcAddress(name));
#define QM_SWAP(function)                                                  \
    if (std::strcmp(name, "gl" #function) == 0) {                          \
        real##function = reinterpret_cast<decltype(real##function)>(real); \
        return reinterpret_cast<void*>(&counted##function);                \
    }
    QM_SWAP(GenBuffers)
    QM_SWAP(GenVertexArrays)
    QM_SWAP(GenTextures)
    QM_SWAP(GenSamplers)
    QM_SWAP(GenFramebuffers)
    QM_SWAP(GenRenderbuffers)
    QM_SWAP(CreateShader)
    QM_SWAP(CreateProgram)
#undef QM_SWAP
    return real;
}

// The headless device seen through the counting functions.
class CountingDevice : public platform::GlDevice {
public:
    explicit CountingDevice(std::shared_ptr<platform::GlDevice> inner) : mInner(std::move(inner)) {
        mInner->makeCurrent();
        loadFunctions(countingProcAddress);
    }
    ~CountingDevice() override { mInner->claim(nullptr); }

    void makeCurrent() override { mInner->makeCurrent(); }
    void presentFrame(unsigned, int, int) override {}

private:
    std::shared_ptr<platform::GlDevice> mInner;
};

// Quads of 4 x 4 points (particle size) on a grid over the stage, tinted and textured, colours
// premultiplied. Small quads keep the software rasteriser's fill work from hiding the upload.
VertexData batchQuads() {
    VertexData data(VERTEX_COUNT, true);
    for (int quad = 0; quad < QUAD_COUNT; ++quad) {
        const double left = (quad % 100) * 3.75;
        const double top = (quad / 100) * 6.67;
        for (int corner = 0; corner < 4; ++corner) {
            const int vertex = 4 * quad + corner;
            const double u = corner % 2;
            const double v = corner / 2;
            data.setPosition(vertex, left + 4.0 * u, top + 4.0 * v);
            data.setTexCoords(vertex, u, v);
            data.setColorAndAlpha(vertex, (static_cast<std::uint32_t>(quad) * 2654435761u) & 0xFFFFFFu, 0.8);
        }
    }
    return data;
}

std::vector<std::uint32_t> quadIndices() {
    std::vector<std::uint32_t> indices;
    indices.reserve(6 * QUAD_COUNT);
    for (std::uint32_t first = 0; first < 4 * QUAD_COUNT; first += 4) {
        indices.insert(indices.end(), {first, first + 1, first + 2, first + 1, first + 3, first + 2});
    }
    return indices;
}

// Maps stage points (y down) to clip space, as 16 values in column order.
constexpr std::array<double, 16> STAGE_PROJECTION = {
    2.0 / STAGE_WIDTH, 0, 0, 0, 0, -2.0 / STAGE_HEIGHT, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1,
};
constexpr std::array<double, 4> BATCH_ALPHA = {1, 1, 1, 1};

// What the frame draws with; made once per process, on the first run of the benchmark.
struct UploadScene {
    std::shared_ptr<platform::GlContext3D> context;
    std::shared_ptr<platform::Program3D> program;
    std::shared_ptr<platform::VertexBuffer3D> vertices;
    std::shared_ptr<platform::IndexBuffer3D> indices;
    std::shared_ptr<platform::Texture> texture;
    VertexData data = batchQuads();
    PFNGLFINISHPROC finish = nullptr;
};

void drawFrame(UploadScene& scene) {
    platform::Context3D& context = *scene.context;
    context.setRenderToBackBuffer();
    context.clear(0, 0, 0, 1);
    context.setBlendFactors("one", "oneMinusSourceAlpha");
    context.setProgram(scene.program);
    context.setProgramConstantsFromVector("vertex", 0, BATCH_ALPHA);
    context.setProgramConstantsFromMatrix("vertex", 1, STAGE_PROJECTION, true);
    scene.vertices->uploadFromVector(scene.data.rawData(), 0, VERTEX_COUNT);
    context.setVertexBufferAt(0, scene.vertices, VertexData::POSITION_OFFSET, "float2");
    context.setVertexBufferAt(1, scene.vertices, VertexData::COLOR_OFFSET, "float4");
    context.setVertexBufferAt(2, scene.vertices, VertexData::TEXCOORD_OFFSET, "float2");
    context.setTextureAt(0, scene.texture);
    context.drawTriangles(scene.indices, 0, 2 * QUAD_COUNT);
    context.present();
    scene.finish();
}

// Builds the scene and draws one frame with GL error checking on; throws when anything fails or
// the frame leaves the back buffer empty.
std::unique_ptr<UploadScene> makeScene(std::shared_ptr<platform::GlDevice> device) {
    auto scene = std::make_unique<UploadScene>();
    scene->finish = reinterpret_cast<PFNGLFINISHPROC>(eglGetProcAddress("glFinish"));
    if (!scene->finish) throw std::runtime_error("the driver has no glFinish");
    scene->context = std::make_shared<platform::GlContext3D>(std::move(device), "baselineConstrained");
    platform::Context3D& context = *scene->context;
    context.setEnableErrorChecking(true);
    context.configureBackBuffer(BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, 0, false);
    context.setDepthTest(false, "always");

    vovuvuzo::AgalAssembler assembler;
    scene->program = assembler.assemble2(context, 1, BATCH_VERTEX, BATCH_FRAGMENT);
    scene->vertices = context.createVertexBuffer(VERTEX_COUNT, VertexData::ELEMENTS_PER_VERTEX, "dynamicDraw");
    const auto indices = quadIndices();
    scene->indices = context.createIndexBuffer(static_cast<int>(indices.size()));
    scene->indices->uploadFromVector(indices, 0, static_cast<int>(indices.size()));
    scene->texture = context.createTexture(64, 64, "bgra", false);
    scene->texture->uploadFromBitmapData(platform::BitmapData(64, 64, true, 0xFFFFFFFF), 0);

    drawFrame(*scene);
    platform::BitmapData picture(BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, true, 0);
    context.drawToBitmapData(picture);
    const auto pixels = picture.pixels();
    if (std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return pixel == CLEAR_COLOR; })) {
        throw std::runtime_error("the frame drew nothing");
    }
    context.setEnableErrorChecking(false);
    return scene;
}

struct SceneOrError {
    std::unique_ptr<UploadScene> scene;
    std::string error;
};

SceneOrError createScene() {
    platform::SoftwareGlDriver::keepLoaded();
    auto headless = platform::EglHeadlessDevice::create();
    if (!headless) return {nullptr, "no headless GL (EGL surfaceless, OpenGL 3.3 core)"};
    try {
        return {makeScene(std::make_shared<CountingDevice>(std::move(headless))), ""};
    } catch (const std::exception& failure) {
        return {nullptr, std::string("GL scene setup failed: ") + failure.what()};
    }
}

const SceneOrError& sharedScene() {
    static const SceneOrError scene = createScene();
    return scene;
}

void BM_GpuUploadSteadyFrame(benchmark::State& state) {
    const SceneOrError& shared = sharedScene();
    if (!shared.scene) {
        state.SkipWithError(shared.error.c_str());
        return;
    }
    UploadScene& scene = *shared.scene;
    drawFrame(scene);  // whatever a frame makes on first use exists from here on

    const std::size_t before = sObjectsCreated;
    for (auto _ : state) drawFrame(scene);
    const auto created = static_cast<double>(sObjectsCreated - before);
    state.counters["gpu_objects_created_per_frame"] = benchmark::Counter(created, benchmark::Counter::kAvgIterations);
    state.counters["gpu_upload_frame_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GpuUploadSteadyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
