#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gpu/GlContextCore.h"
#include "platform/gpu/GpuNames.h"

namespace platform {

// The GL texture behind a GlTexture or GlRectangleTexture. Rows are stored as uploaded (row 0 at
// texture coordinate t = 0, the picture's top). Only the mip levels present from 0 on are
// sampled (GL_TEXTURE_MAX_LEVEL follows them), so a texture with level 0 alone samples correctly
// under a mipmapping sampler.
class GlTextureStorage {
public:
    GlTextureStorage(std::shared_ptr<GlContextCore> core, int width, int height, TextureFormat format);
    GlTextureStorage(const GlTextureStorage&) = delete;
    GlTextureStorage& operator=(const GlTextureStorage&) = delete;

    GLuint name() const noexcept { return mTexture; }
    // The name to bind for sampling; a raw texture never uploaded nor rendered into is
    // transparent black.
    GLuint sampledName();

    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength);
    void writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks);

    // The framebuffer rendering into level 0, with or without the texture's own depth and stencil
    // buffer attached. The buffer is made on first use and kept with the texture, so its content
    // survives while other targets are drawn into. Rendering counts as content for level 0.
    GLuint renderTarget(bool withDepthAndStencil);

    void release() noexcept;

private:
    void allocateBlankLevel0();
    void clearBeyond(int level, int width, int height);
    void noteLevel(int level);
    void attachDepthStencil(bool attached);

    std::shared_ptr<GlContextCore> mCore;
    TextureFormat mFormat;
    int mWidth;
    int mHeight;
    GLuint mTexture = 0;
    GLuint mFramebuffer = 0;
    GLuint mDepthStencil = 0;
    bool mDepthStencilAttached = false;
    // Levels that have their memory (bit n: level n), and levels that have content.
    std::uint32_t mAllocated = 0;
    std::uint32_t mLevels = 0;
    int mMaxLevel = 0;
};

// Implemented by the GL texture classes so the context can reach their storage.
class GlTextureObject {
public:
    virtual GlTextureStorage& storage() noexcept = 0;

protected:
    ~GlTextureObject() = default;
};

}  // namespace platform
