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

    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength);
    void writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks);

    // The framebuffer rendering into level 0, with `depthStencil` (a renderbuffer of the texture's
    // size, or 0 for none) attached. Rendering counts as content for level 0.
    GLuint renderTarget(GLuint depthStencil);

    void release() noexcept;

private:
    void noteLevel(int level);

    std::shared_ptr<GlContextCore> mCore;
    TextureFormat mFormat;
    GLuint mTexture = 0;
    GLuint mFramebuffer = 0;
    GLuint mAttachedDepthStencil = 0;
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
