/*
 * Declares the GL rectangle texture, which owns one GlTextureStorage and exposes it through the
 * GlTextureObject interface so the context can reach its GL names; uploads and release are passed
 * to that storage.
 */
#pragma once

#include <memory>

#include "platform/gpu/GlTextureStorage.h"
#include "platform/gpu/RectangleTexture.h"

namespace platform {

// A RectangleTexture (any size, one level) over one GL texture.
class GlRectangleTexture : public RectangleTexture, public GlTextureObject {
public:
    GlRectangleTexture(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core,
                       int width, int height, bool optimizedForRenderToTexture);
    ~GlRectangleTexture() override;

    GlTextureStorage& storage() noexcept override { return mStorage; }

protected:
    void writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength) override;
    // Forwards to the storage, whose release() does nothing once its context core reports it is no
    // longer alive.
    void release() noexcept override { mStorage.release(); }

private:
    GlTextureStorage mStorage;
};

}  // namespace platform
