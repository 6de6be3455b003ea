#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/util/Value.h"

namespace vovuvuzo {

// The header of an ATF file (the runtime's container of GPU texture data with all its mipmap
// levels or cube faces): format, size, number of textures and whether it is a cube map. The
// payload is left to the GPU upload. Every header byte read is bounds-checked.
class AtfData {
public:
    // Reads the header. Raises platform::ArgumentError "Invalid ATF data" for a buffer without the
    // "ATF" signature, one that ends inside the header, or size exponents whose texture would be
    // larger than Texture::maxSize(); platform::Error "Invalid ATF format" for an unknown format.
    explicit AtfData(std::shared_ptr<const platform::Bytes> data);

    // "bgra", "compressed" or "compressedAlpha".
    const std::string& format() const noexcept { return mFormat; }
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    int numTextures() const noexcept { return mNumTextures; }
    bool isCubeMap() const noexcept { return mIsCubeMap; }
    // The buffer read (not copied).
    const std::shared_ptr<const platform::Bytes>& data() const noexcept { return mData; }

    // Whether the bytes begin with the signature "ATF".
    static bool isAtfData(std::span<const std::uint8_t> data) noexcept;

private:
    std::string mFormat;
    int mWidth = 0;
    int mHeight = 0;
    int mNumTextures = 0;
    bool mIsCubeMap = false;
    std::shared_ptr<const platform::Bytes> mData;
};

}  // namespace vovuvuzo
