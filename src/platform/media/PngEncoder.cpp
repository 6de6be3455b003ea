/*
 * Builds a PNG in memory from the signature and three chunks. IHDR holds the bitmap's size and
 * colour type, a single IDAT holds the zlib-compressed scanlines, and IEND is empty. Transparent
 * bitmaps are unmultiplied into RGBA, while opaque ones are written as RGB with their alpha byte
 * left out.
 */
#include "platform/media/PngEncoder.h"

#include <zlib.h>

#include <array>
#include <new>
#include <span>
#include <string_view>

#include "platform/fs/File.h"

namespace platform {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t COLOR_TYPE_RGB = 2;
constexpr std::uint8_t COLOR_TYPE_RGBA = 6;
constexpr std::uint8_t FILTER_NONE = 0;

void appendUint32(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// One chunk: length, type, data, and the CRC of type and data.
void appendChunk(Bytes& out, std::string_view type, const Bytes& data) {
    appendUint32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so it starts where the type begins.
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    appendUint32(out, static_cast<std::uint32_t>(crc));
}

// The IHDR data is 13 bytes: two big-endian sides, then five one-byte fields.
Bytes header(const BitmapData& bitmap) {
    Bytes data;
    appendUint32(data, static_cast<std::uint32_t>(bitmap.width()));
    appendUint32(data, static_cast<std::uint32_t>(bitmap.height()));
    // 8 bits per channel, the colour type, then deflate compression, adaptive filtering and no
    // interlace (the only methods PNG defines).
    data.insert(data.end(), {8, bitmap.transparent() ? COLOR_TYPE_RGBA : COLOR_TYPE_RGB, 0, 0, 0});
    return data;
}

// The scanlines, each a filter byte (none) and its pixels in straight R, G, B (and A).
Bytes scanlines(const BitmapData& bitmap) {
    const bool alpha = bitmap.transparent();
    // Example: a transparent bitmap 3 pixels wide has rows of 1 + 3 × 4 = 13 bytes, and an opaque
    // one has rows of 10.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(bitmap.width()) * (alpha ? 4 : 3);
    Bytes raw;
    raw.reserve(rowBytes * static_cast<std::size_t>(bitmap.height()));
    const std::span<const std::uint32_t> pixels = bitmap.pixels();
    for (int y = 0; y < bitmap.height(); ++y) {
        raw.push_back(FILTER_NONE);
        const auto row = pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width()),
                                        static_cast<std::size_t>(bitmap.width()));
        for (const std::uint32_t premultiplied : row) {
            // PNG stores straight colour, so premultiplied pixels are unmultiplied. An opaque
            // bitmap's words are used as they are, and their top byte is never written.
            const std::uint32_t argb = alpha ? BitmapData::unmultiply(premultiplied) : premultiplied;
            // R comes from bits 16 to 23, then G and B, and A from the top byte when present.
            raw.insert(raw.end(), {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                   static_cast<std::uint8_t>(argb)});
            if (alpha) raw.push_back(static_cast<std::uint8_t>(argb >> 24));
        }
    }
    return raw;
}

Bytes deflated(const Bytes& raw) {
    // compress2 writes a zlib stream, which is the form IDAT data takes, and compressBound is the
    // most output this input can need.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    // With a buffer of compressBound's size, only a lack of memory makes compression fail.
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::bad_alloc();
    }
    // Shrinks the buffer to the bytes actually written.
    out.resize(size);
    return out;
}

}  // namespace

std::vector<std::uint8_t> PngEncoder::encode(const BitmapData& bitmap) {
    Bytes png(SIGNATURE.begin(), SIGNATURE.end());
    appendChunk(png, "IHDR", header(bitmap));
    appendChunk(png, "IDAT", deflated(scanlines(bitmap)));
    appendChunk(png, "IEND", {});
    return png;
}

void PngEncoder::writeFile(const BitmapData& bitmap, const File& file) {
    file.writeBytes(encode(bitmap));
}

}  // namespace platform
