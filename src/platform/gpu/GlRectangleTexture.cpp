/*
 * Binds a RectangleTexture to its GL storage: the constructor creates the storage in BGRA format
 * at the given size, pixel writes go straight to that storage, and the destructor calls dispose()
 * while the storage member is still alive, because member destructors run only after the
 * destructor body.
 */
#include "platform/gpu/GlRectangleTexture.h"

namespace platform {

GlRectangleTexture::GlRectangleTexture(std::shared_ptr<const Context3DLink> link, int id,
                                       std::shared_ptr<GlContextCore> core, int width, int height,
                                       bool optimizedForRenderToTexture)
    : RectangleTexture(std::move(link), id, width, height, TextureFormat::Bgra, optimizedForRenderToTexture),
      mStorage(std::move(core), width, height, TextureFormat::Bgra) {}

GlRectangleTexture::~GlRectangleTexture() {
    dispose();
}

void GlRectangleTexture::writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels,
                                    int rowLength) {
    mStorage.writeLevel(level, width, height, pixels, rowLength);
}

}  // namespace platform
