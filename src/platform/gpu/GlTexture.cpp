/*
 * Ties a mipmapped Texture to its GL storage: the constructor creates storage in the requested
 * format and keeps the block-compression flag, raw and compressed level writes are forwarded to
 * the storage, and the destructor calls dispose() while the storage still exists.
 */
#include "platform/gpu/GlTexture.h"

namespace platform {

GlTexture::GlTexture(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core, int width,
                     int height, TextureFormat format, bool optimizedForRenderToTexture, bool blockCompression)
    : Texture(std::move(link), id, width, height, format, optimizedForRenderToTexture),
      mStorage(std::move(core), width, height, format),
      mBlockCompression(blockCompression) {}

GlTexture::~GlTexture() {
    dispose();
}

void GlTexture::writeLevel(int level, int width, int height, std::span<const std::uint32_t> pixels, int rowLength) {
    mStorage.writeLevel(level, width, height, pixels, rowLength);
}

void GlTexture::writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks) {
    mStorage.writeCompressedLevel(level, width, height, blocks);
}

}  // namespace platform
