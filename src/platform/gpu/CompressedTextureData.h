#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gpu/GpuNames.h"

namespace platform {

// The block-compressed levels found in an ATF buffer, as a texture upload needs them.
//
// Layout read (the container's header is the one the engine's ATF reader reads): "ATF"; byte 6
// is 255 for the extended header (byte 7 its version, fields at offset 12) or the fields start at
// offset 6; the fields are the type (bit 7 cube map, bits 0-6 format), log2 width, log2 height and
// the texture count (with the extended header, a non-zero byte 5 overrides the count: bit 0 set
// means one texture, else bits 1-7 give the count). Only the raw block formats are taken: 3 (DXT1
// for "compressed") and 5 (DXT5 for "compressedAlpha"). Each level then holds length-prefixed
// blocks (big-endian lengths: 32-bit with the extended header, 24-bit without) for the GPU
// families in turn: DXT first, then PVRTC and ETC1, and from version 3 on also ETC2. Only the DXT
// block is used; its length must equal the size DXT data of that level has, and every length must
// stay inside the buffer, so a buffer laid out otherwise is refused rather than misread.
class CompressedTextureData {
public:
    struct Level {
        int width;
        int height;
        std::span<const std::uint8_t> blocks;
    };

    // ArgumentError "Invalid ATF data" for a damaged or mismatching buffer (wrong size or format
    // for the texture); IllegalOperationError for data this platform cannot upload (cube maps, the
    // formats that need decoding: 0, 1, 2 and 4).
    static CompressedTextureData parse(std::span<const std::uint8_t> bytes, std::uint32_t offset,
                                       TextureFormat textureFormat, int textureWidth, int textureHeight);

    const std::vector<Level>& levels() const noexcept { return mLevels; }

    // Bytes of DXT data for one level: 4x4 pixel blocks of 8 (DXT1) or 16 (DXT5) bytes.
    static std::size_t dxtLevelSize(TextureFormat format, int width, int height) noexcept;

private:
    std::vector<Level> mLevels;
};

}  // namespace platform
