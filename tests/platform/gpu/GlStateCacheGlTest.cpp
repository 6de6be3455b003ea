/*
 * Checks that a frame identical to the one before sends no redundant GL state calls and creates no
 * GL objects. Twelve GL entry points are wrapped by counting functions, which increment sCalls
 * under their name and forward to the driver. countingProcAddress hands these wrappers to the
 * GlContext3D built on CountingDevice in SetUp. The test renders the same frame three times,
 * clears the counts before the third, and requires every counter to stay at zero while the pixel
 * still comes out right.
 */
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cstring>
#include <map>
#include <string>

#include "GlTestScene.h"

namespace glstatecachegltest {

namespace {

using namespace agal;
using platform::BitmapData;

// Counts the GL calls that set state or create objects, passing them on to the real driver.
std::map<std::string, int> sCalls;

// For each name, defines the real##name pointer filled in by countingProcAddress and a
// counted##name wrapper with the driver's signature that counts, then forwards; the pointer must
// be set before the wrapper is called.
#define QM_COUNTED(type, name, params, args) \
    type real##name = nullptr;               \
    void APIENTRY counted##name params {     \
        ++sCalls[#name];                     \
        real##name args;                     \
    }

QM_COUNTED(PFNGLBLENDFUNCPROC, BlendFunc, (GLenum s, GLenum d), (s, d))
QM_COUNTED(PFNGLUSEPROGRAMPROC, UseProgram, (GLuint p), (p))
QM_COUNTED(PFNGLBINDTEXTUREPROC, BindTexture, (GLenum t, GLuint n), (t, n))
QM_COUNTED(PFNGLBINDSAMPLERPROC, BindSampler, (GLuint u, GLuint s), (u, s))
QM_COUNTED(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer,
           (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p), (i, s, t, n, st, p))
QM_COUNTED(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, (GLenum t, GLuint f), (t, f))
QM_COUNTED(PFNGLVIEWPORTPROC, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
QM_COUNTED(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate, (GLenum f, GLenum c, GLint r, GLuint m), (f, c, r, m))
QM_COUNTED(PFNGLGENBUFFERSPROC, GenBuffers, (GLsizei n, GLuint* b), (n, b))
QM_COUNTED(PFNGLGENTEXTURESPROC, GenTextures, (GLsizei n, GLuint* t), (n, t))
QM_COUNTED(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, (GLsizei n, GLuint* f), (n, f))
QM_COUNTED(PFNGLGENSAMPLERSPROC, GenSamplers, (GLsizei n, GLuint* s), (n, s))

#undef QM_COUNTED

void* countingProcAddress(const char* name) {
    // The real address is looked up for every name, so functions not listed below are returned
    // unchanged and reach the driver directly.
    void* real = reinterpret_cast<void*>(eglGetProcAddress(name));
// On a name match, keeps the driver's function in real##name and hands back the counting wrapper
// in its place.
#define QM_SWAP(function)                                                  \
    if (std::strcmp(name, "gl" #function) == 0) {                          \
        real##function = reinterpret_cast<decltype(real##function)>(real); \
        return reinterpret_cast<void*>(&counted##function);                \
    }
    QM_SWAP(BlendFunc)
    QM_SWAP(UseProgram)
    QM_SWAP(BindTexture)
    QM_SWAP(BindSampler)
    QM_SWAP(VertexAttribPointer)
    QM_SWAP(BindFramebuffer)
    QM_SWAP(Viewport)
    QM_SWAP(StencilFuncSeparate)
    QM_SWAP(GenBuffers)
    QM_SWAP(GenTextures)
    QM_SWAP(GenFramebuffers)
    QM_SWAP(GenSamplers)
#undef QM_SWAP
    return real;
}

// The shared headless context, seen through counting functions.
class CountingDevice : public platform::GlDevice {
public:
    // Makes the shared context current before loading the entry points through
    // countingProcAddress, so the context built on this device calls the counting wrappers for the
    // listed functions.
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

class GlStateCacheGlTest : public GlTestScene {
protected:
    void SetUp() override {
        GlTestScene::SetUp();
        // The base SetUp built its context on the uncounted device; it is dropped so the one made
        // next, on the wrapper, is the only context in use.
        context.reset();
        // The wrapper keeps the shared device alive through mInner, while device now points at the
        // wrapper.
        device = std::make_shared<CountingDevice>(device);
        context = std::make_shared<platform::GlContext3D>(device, "baselineConstrained");
        context->setEnableErrorChecking(true);
    }
};

TEST_F(GlStateCacheGlTest, ASteadyFrameSendsNoRepeatedStateAndCreatesNoObjects) {
    // 4x4 with depth and stencil, so the depth and stencil settings in each frame have buffers to
    // act on.
    configure(4, 4, true);
    auto textured = textureProgram();
    BitmapData pixels(2, 2, true, 0xFF336699);
    auto image = context->createTexture(2, 2, "bgra", false);
    image->uploadFromBitmapData(pixels, 0);
    // Sets each piece of state the counted calls touch, the same way every time; unbinding the
    // texture at the end means the next frame binds it again.
    auto frame = [&] {
        context->setDepthTest(false, "always");
        context->setStencilReferenceValue(0);
        context->setStencilActions("frontAndBack", "always", "keep", "keep", "keep");
        context->setRenderToBackBuffer();
        context->clear(0, 0, 0, 1);
        context->setBlendFactors("one", "oneMinusSourceAlpha");
        context->setTextureAt(0, image);
        drawQuad(textured, {-1, 1, 0, 0});
        drawQuad(textured, {0, 0, 1, -1});
        context->setTextureAt(0, nullptr);
        context->present();
    };
    // The first frame creates the buffers, textures and samplers; the second leaves the state as
    // the third will find it. Only the third is counted.
    frame();
    frame();
    sCalls.clear();
    frame();
    for (const char* call :
         {"BlendFunc", "UseProgram", "BindTexture", "BindSampler", "VertexAttribPointer", "BindFramebuffer", "Viewport",
          "StencilFuncSeparate", "GenBuffers", "GenTextures", "GenFramebuffers", "GenSamplers"}) {
        // sCalls[call] inserts 0 for a call never made, which passes.
        EXPECT_EQ(sCalls[call], 0) << "gl" << call << " in a frame that repeats the previous one";
    }
    // The texel is opaque 0xFF336699 and the blend is one, oneMinusSourceAlpha over black, so
    // pixel (0, 0) in the top-left quad is the texel colour unchanged.
    EXPECT_EQ(at(readBack(), 0, 0), 0xFF336699u) << "the cached state still draws";
}

}  // namespace

}  // namespace glstatecachegltest
