/*
 * Reads an ATF header out of a shared byte buffer into a format name, power-of-two width and
 * height, a texture count and a cube-map flag. The constructor first checks the "ATF" signature.
 * It then chooses the field block by whether the byte at offset 6 holds the extended mark, and
 * reads type, width exponent, height exponent and count from four consecutive bytes there. Each of
 * those reads goes through byteAt, so a buffer that ends early raises the same ArgumentError as a
 * missing signature.
 */
#include "engine/textures/AtfData.h"

#include "engine/textures/Texture.h"
#include "platform/gpu/Context3DTextureFormat.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

constexpr std::size_t EXTENDED_HEADER_MARK_OFFSET = 6;
constexpr std::size_t COUNT_FLAGS_OFFSET = 5;
constexpr std::size_t EXTENDED_FIELDS_OFFSET = 12;
constexpr std::size_t SHORT_FIELDS_OFFSET = 6;
constexpr std::uint8_t EXTENDED_HEADER_MARK = 255;

[[noreturn]] void throwInvalidData() {
    throw platform::ArgumentError("Invalid ATF data");
}

std::uint8_t byteAt(const platform::Bytes& data, std::size_t offset) {
    if (offset >= data.size()) throwInvalidData();
    return data[offset];
}

const char* formatOf(std::uint8_t code) {
    switch (code) {
        case 0:
        case 1:
            return platform::Context3DTextureFormat::BGRA;
        case 2:
        case 3:
            return platform::Context3DTextureFormat::COMPRESSED;
        case 4:
        case 5:
            return platform::Context3DTextureFormat::COMPRESSED_ALPHA;
        default:
            throw platform::Error("Invalid ATF format");
    }
}

// 2 raised to the exponent, refused when the side exceeds the largest texture the profile allows.
int sideOf(std::uint8_t exponent) {
    // The exponent test comes first so the shift never exceeds an int's width. For example,
    // exponent 11 gives a side of 2048, refused when Texture::maxSize() is smaller.
    if (exponent > 30 || (1 << exponent) > Texture::maxSize()) throwInvalidData();
    return 1 << exponent;
}

}  // namespace

AtfData::AtfData(std::shared_ptr<const platform::Bytes> data) : mData(std::move(data)) {
    if (!mData || !isAtfData(*mData)) throwInvalidData();
    const platform::Bytes& bytes = *mData;
    const bool extended = byteAt(bytes, EXTENDED_HEADER_MARK_OFFSET) == EXTENDED_HEADER_MARK;
    const std::size_t fields = extended ? EXTENDED_FIELDS_OFFSET : SHORT_FIELDS_OFFSET;
    const std::uint8_t type = byteAt(bytes, fields);
    // The top bit of the type byte is the cube-map flag, so it is masked off before the format
    // lookup.
    mFormat = formatOf(type & 0x7F);
    mWidth = sideOf(byteAt(bytes, fields + 1));
    mHeight = sideOf(byteAt(bytes, fields + 2));
    mNumTextures = byteAt(bytes, fields + 3);
    mIsCubeMap = (type & 0x80) != 0;
    // This read needs no bounds check because byteAt already succeeded at offset 6.
    const std::uint8_t countFlags = bytes[COUNT_FLAGS_OFFSET];
    // Bit 0 forces a single texture; otherwise bits 1 to 7 give the count. For example, 0x06 gives
    // 3, and 0 keeps the count read from the field block.
    if (extended && countFlags != 0) mNumTextures = (countFlags & 0x01) != 0 ? 1 : (countFlags >> 1) & 0x7F;
}

bool AtfData::isAtfData(std::span<const std::uint8_t> data) noexcept {
    return data.size() >= 3 && data[0] == 'A' && data[1] == 'T' && data[2] == 'F';
}

}  // namespace vovuvuzo
