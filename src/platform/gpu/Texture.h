#pragma once

#include <cstdint>
#include <span>

#include "platform/gpu/TextureBase.h"

namespace platform {

// A power-of-two texture with a mipmap chain, made by Context3D::createTexture.
class Texture : public TextureBase {
public:
    // Uploads premultiplied pixels into one mip level (size max(1, width >> level) by
    // max(1, height >> level)); a larger bitmap gives its top-left area of that size.
    void uploadFromBitmapData(const BitmapData& source, std::uint32_t miplevel = 0);

    // Uploads the DXT levels of an ATF buffer (see CompressedTextureData for what is accepted)
    // into a "compressed" or "compressedAlpha" texture. IllegalOperationError when the data is not
    // raw DXT or the GPU lacks S3TC. With async, "textureReady" follows on a later turn.
    void uploadCompressedTextureFromByteArray(std::span<const std::uint8_t> data, std::uint32_t byteArrayOffset,
                                              bool async = false);

protected:
    Texture(std::shared_ptr<const Context3DLink> link, int id, int width, int height, TextureFormat format,
            bool optimizedForRenderToTexture) noexcept;

    virtual bool supportsBlockCompression() const noexcept = 0;
    virtual void writeCompressedLevel(int level, int width, int height, std::span<const std::uint8_t> blocks) = 0;
};

}  // namespace platform
