#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/GlContextCore.h"
#include "platform/gpu/GlDevice.h"

namespace platform {

// Context3D over OpenGL 3.3 core. The back buffer is a framebuffer object of the configured size
// (RGBA8, plus depth 24 / stencil 8 when asked); present() hands it to the device, which shows it
// in a window or nowhere. For a device that reads presented frames later, present() also swaps
// the back buffer with a second one, which holds the presented frame until the next present. Drawing into a texture flips clip-space y so the picture's top lands in
// row 0, where sampling with v = 0 finds it again. GL state is cached and only changes are sent.
class GlContext3D : public Context3D {
public:
    GlContext3D(std::shared_ptr<GlDevice> device, std::string profile);
    ~GlContext3D() override;

    // Contexts on the given device; a null device makes every request fail with 3702.
    static Context3DProvider provider(std::shared_ptr<GlDevice> device);
    // Contexts on one headless EGL device, created on the first request (3702 when unavailable).
    static Context3DProvider headlessProvider();

protected:
    int maxBackBufferSize() const noexcept override { return mMaxRenderbufferSize; }
    void applyBackBuffer() override;
    void clearTarget(const ClearRequest& request) override;
    void presentFrame() override;
    void drawIndexed(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex, int numTriangles) override;
    void readBackBuffer(BitmapData& destination) override;
    std::shared_ptr<Program3D> makeProgram() override;
    std::shared_ptr<VertexBuffer3D> makeVertexBuffer(int numVertices, int data32PerVertex, BufferUsage usage) override;
    std::shared_ptr<IndexBuffer3D> makeIndexBuffer(int numIndices, BufferUsage usage) override;
    std::shared_ptr<Texture> makeTexture(int width, int height, TextureFormat format, bool renderTarget) override;
    std::shared_ptr<RectangleTexture> makeRectangleTexture(int width, int height, TextureFormat format,
                                                           bool renderTarget) override;
    void releaseAll() noexcept override;

private:
    struct Target {
        int width;
        int height;
        bool flipped;  // a texture: row 0 is GL's y = 0
    };

    // A framebuffer of the back buffer's pair, with its colour storage and the size it has.
    struct FrameBuffer {
        GLuint framebuffer = 0;
        GLuint color = 0;
        int width = 0;
        int height = 0;
        bool depthAndStencil = false;
    };

    // Gives the buffer storage of the configured back-buffer size.
    void allocate(FrameBuffer& buffer);
    Target bindTarget(GlStateCache& cache);
    void applyRenderState(GlStateCache& cache, const Target& target);
    void applyScissor(GlStateCache& cache, const Target& target);
    void bindAttributes(GlStateCache& cache, const AgalProgram& vertexProgram);
    void bindTextures(GlStateCache& cache, const AgalProgram& fragmentProgram);
    GLuint sampler(const AgalSamplerState& state);
    void checkErrors(const char* operation) const;

    std::shared_ptr<GlContextCore> mCore;
    int mMaxRenderbufferSize = 0;
    bool mBlockCompression = false;
    // Drawn into.
    FrameBuffer mBack;
    // Presented last, while the device keeps presented frames.
    FrameBuffer mFront;
    // Shared by both: a presented frame is only ever read for its colours.
    GLuint mBackDepthStencil = 0;
    std::array<GLuint, 4 * 3 * 2> mSamplers{};
    std::vector<std::uint32_t> mReadBack;
};

}  // namespace platform
