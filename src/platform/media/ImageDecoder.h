#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/BitmapData.h"

namespace platform {

// Decodes PNG, JPEG and GIF pictures (the first frame of a GIF) into bitmap data, each with the
// library made for its format (PngDecoder, JpegDecoder, GifDecoder). The kind is recognised by the
// bytes' signature, never by a name. Pictures with an alpha channel or a transparent colour give
// transparent bitmaps, the others opaque ones.
class ImageDecoder {
public:
    enum class ImageType { Unknown, Png, Jpeg, Gif };

    // The runtime's error for bytes it cannot decode.
    static constexpr int UNKNOWN_TYPE_ID = 2124;

    ImageDecoder() = delete;

    static ImageType detect(std::span<const std::uint8_t> bytes) noexcept;
    // Throws Error 2124 "Error #2124: Loaded file is an unknown type." for bytes of another kind,
    // damaged pictures and pictures too large for a bitmap; every size a file declares is checked
    // against BitmapData::MAX_PIXELS before any pixel memory is taken.
    static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes);

    // For the format decoders: the unknown-type error.
    [[noreturn]] static void refuse();
    // The most pixels a decoded picture may have: BitmapData::MAX_PIXELS unless lowered, as a
    // fuzzer under sanitizers does so that every input stays quick to decode. Set before decoding
    // starts; values are kept within 1..BitmapData::MAX_PIXELS.
    static std::int64_t pixelLimit() noexcept;
    static void setPixelLimit(std::int64_t pixels) noexcept;

    // For the format decoders: throws the unknown-type error when a declared size is empty or
    // beyond the pixel limit.
    static void requireBitmapSize(std::uint64_t width, std::uint64_t height);
    // For the format decoders: a bitmap of the checked size whose pixels the decoder writes in
    // full, as premultiplied ARGB.
    static std::shared_ptr<BitmapData> newBitmap(std::uint64_t width, std::uint64_t height, bool transparent);
};

}  // namespace platform
