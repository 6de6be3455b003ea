/*
 * Gives a mipmapped texture one level per halving of its larger side, and uploads either bitmap
 * levels or parsed compressed data into those levels.
 */
#include "platform/gpu/Texture.h"

#include <algorithm>
#include <bit>

#include "platform/gpu/CompressedTextureData.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

int levelsFor(int width, int height) noexcept {
    // A larger side of 256 gives bit_width 9, the levels 256 down to 1; a 1x1 texture has one
    // level.
    return std::bit_width(static_cast<unsigned>(std::max(width, height)));
}

}  // namespace

Texture::Texture(std::shared_ptr<const Context3DLink> link, int id, int width, int height, TextureFormat format,
                 bool optimizedForRenderToTexture) noexcept
    : TextureBase(std::move(link), id, width, height, format, optimizedForRenderToTexture, levelsFor(width, height)) {}

void Texture::uploadFromBitmapData(const BitmapData& source, std::uint32_t miplevel) {
    uploadBitmapLevel(source, miplevel);
}

void Texture::uploadCompressedTextureFromByteArray(std::span<const std::uint8_t> data, std::uint32_t byteArrayOffset,
                                                   bool async) {
    requireUsable();
    if (format() == TextureFormat::Bgra) {
        throw IllegalOperationError("ATF data needs a texture of format \"compressed\" or \"compressedAlpha\".");
    }
    // The data is parsed against the format and size before block support is asked, so malformed
    // data throws whatever parse raises on any GPU.
    const CompressedTextureData compressed =
        CompressedTextureData::parse(data, byteArrayOffset, format(), width(), height());
    if (!supportsBlockCompression()) {
        throw IllegalOperationError("DXT compressed textures are not supported by this GPU (no S3TC).");
    }
    int level = 0;
    for (const CompressedTextureData::Level& each : compressed.levels()) {
        writeCompressedLevel(level++, each.width, each.height, each.blocks);
    }
    // Readiness is announced only after every level has been written.
    if (async) announceReadyLater();
}

}  // namespace platform
