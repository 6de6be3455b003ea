/*
 * Checks an ATF buffer against a texture's format and size, then gathers views of its DXT blocks
 * level by level. parse reads the header fields and refuses cube maps, formats that are not raw
 * DXT, and any mismatch with the texture. It then moves a BlockReader from the point just after
 * the four fields. For each level it checks the DXT block's length against dxtLevelSize and reads
 * past the blocks of the other GPU families. The levels it returns point into the caller's buffer.
 */
#include "platform/gpu/CompressedTextureData.h"

#include <algorithm>
#include <string>

#include "platform/util/Error.h"

namespace platform {

namespace {

constexpr std::uint8_t EXTENDED_HEADER = 0xFF;
constexpr std::uint8_t RAW_DXT1 = 3;
constexpr std::uint8_t RAW_DXT5 = 5;
constexpr std::uint8_t CUBE_MAP_BIT = 0x80;
constexpr int MAX_LOG2_SIZE = 12;

[[noreturn]] void invalid(const std::string& reason) {
    throw ArgumentError("Invalid ATF data: " + reason);
}

// Reads big-endian block lengths and block bodies, never past the end of the buffer.
class BlockReader {
public:
    BlockReader(std::span<const std::uint8_t> bytes, std::size_t position, int lengthBytes)
        : mBytes(bytes), mPosition(position), mLengthBytes(lengthBytes) {}

    std::span<const std::uint8_t> next() {
        // mPosition only grows by checked amounts and never passes the size, so the subtraction
        // cannot wrap.
        if (mBytes.size() - mPosition < static_cast<std::size_t>(mLengthBytes)) invalid("a block length is cut off");
        std::size_t length = 0;
        // Big-endian accumulation: the length bytes 00 01 00 give 256.
        for (int i = 0; i < mLengthBytes; ++i) length = length << 8 | mBytes[mPosition++];
        // The check compares against the remaining bytes, not position + length, so a huge length
        // cannot overflow.
        if (mBytes.size() - mPosition < length) invalid("a block runs past the end of the data");
        const auto block = mBytes.subspan(mPosition, length);
        mPosition += length;
        return block;
    }

private:
    std::span<const std::uint8_t> mBytes;
    std::size_t mPosition;
    int mLengthBytes;
};

}  // namespace

std::size_t CompressedTextureData::dxtLevelSize(TextureFormat format, int width, int height) noexcept {
    const std::size_t blockBytes = format == TextureFormat::Compressed ? 8 : 16;
    // Rounds each side up to whole 4-pixel blocks, with at least one: a 2x2 DXT1 level is 1*1*8 =
    // 8 bytes, and an 8x4 DXT5 level is 2*1*16 = 32.
    const auto blocks = [](int pixels) { return static_cast<std::size_t>(std::max(1, (pixels + 3) / 4)); };
    return blocks(width) * blocks(height) * blockBytes;
}

CompressedTextureData CompressedTextureData::parse(std::span<const std::uint8_t> bytes, std::uint32_t offset,
                                                   TextureFormat textureFormat, int textureWidth, int textureHeight) {
    if (offset > bytes.size()) invalid("the offset is past the end of the data");
    const auto data = bytes.subspan(offset);
    // At least 16 bytes means the extended header's fields, at indices 12 to 15, are present, so
    // the fixed reads below stay in range.
    if (data.size() < 16 || data[0] != 'A' || data[1] != 'T' || data[2] != 'F') invalid("no ATF signature");
    const bool extended = data[6] == EXTENDED_HEADER;
    const std::uint8_t version = extended ? data[7] : 0;
    const std::size_t fields = extended ? 12 : 6;
    const std::uint8_t type = data[fields];
    const std::uint8_t code = type & 0x7F;
    if (type & CUBE_MAP_BIT) throw IllegalOperationError("ATF cube maps are not supported on this platform.");
    if (code != RAW_DXT1 && code != RAW_DXT5) {
        throw IllegalOperationError("ATF format " + std::to_string(code) +
                                    " is not supported on this platform: only raw DXT1 and DXT5 data can be uploaded.");
    }
    // DXT1 must pair with Compressed, and DXT5 with any other format; since Bgra is refused, DXT5
    // is left only for the other compressed format.
    if ((code == RAW_DXT1) != (textureFormat == TextureFormat::Compressed) || textureFormat == TextureFormat::Bgra) {
        invalid("the data's format does not match the texture's format");
    }
    const int log2Width = data[fields + 1];
    const int log2Height = data[fields + 2];
    if (log2Width > MAX_LOG2_SIZE || log2Height > MAX_LOG2_SIZE || (1 << log2Width) != textureWidth ||
        (1 << log2Height) != textureHeight) {
        invalid("the data's size does not match the texture's size");
    }
    int count = data[fields + 3];
    // Example: a byte 5 of 0x0A has bit 0 clear, giving (0x0A >> 1) & 0x7F = 5 levels, while 0x03
    // gives 1.
    if (extended && data[5] != 0) count = (data[5] & 1) ? 1 : (data[5] >> 1) & 0x7F;
    // A full mip chain: 256x64 has exponents 8 and 6, so at most 9 levels.
    const int maxLevels = std::max(log2Width, log2Height) + 1;
    if (count < 1 || count > maxLevels) invalid("the texture count does not fit the size");

    const int blocksPerLevel = version >= 3 ? 4 : 3;
    BlockReader reader(data, fields + 4, extended ? 4 : 3);
    CompressedTextureData result;
    for (int level = 0; level < count; ++level) {
        // Sides halve at each level and stop at 1: level 7 of 256x64 is 2x1.
        const int width = std::max(1, textureWidth >> level);
        const int height = std::max(1, textureHeight >> level);
        const auto dxt = reader.next();
        if (dxt.size() != dxtLevelSize(textureFormat, width, height)) invalid("a level's DXT block has the wrong size");
        for (int other = 1; other < blocksPerLevel; ++other) reader.next();
        // blocks views the caller's buffer, so the result is valid only while that buffer lives.
        result.mLevels.push_back({width, height, dxt});
    }
    return result;
}

}  // namespace platform
