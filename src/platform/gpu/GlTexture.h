/*
 * Declares the GL texture with mip levels, which owns one GlTextureStorage, exposes it through
 * GlTextureObject, and reports block-compression support from a flag fixed at construction.
 */
#pragma once

#include <memory>

#include "platform/gpu/GlTextureStorage.h"
#include "platform/gpu/Texture.h"

namespace platform {

// A Texture (power of two, with mip levels) over one GL texture.
class GlTexture : public Texture, public GlTextureObject {
public:
    GlTexture(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core, int width,
              int height, TextureFormat format, bool optimizedForRenderToTexture, bool blockCompression);
    ~GlTexture() override;

    GlTextureStorage& storage() noexcept override { return mStorage; }

protected:
    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength) override;
    // The answer comes from the constructor argument, not from the texture's format.
    bool supportsBlockCompression() const noexcept override { return mBlockCompression; }
    void writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks) override;
    // The storage skips all deletion when its context core is no longer alive.
    void release() noexcept override { mStorage.release(); }

private:
    GlTextureStorage mStorage;
    bool mBlockCompression;
};

}  // namespace platform
