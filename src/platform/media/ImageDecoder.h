#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/BitmapData.h"

namespace platform {

// Decodes PNG, JPEG and GIF pictures (the first frame of a GIF) into bitmap data with SDL2_image.
// The kind is recognised by the bytes' signature, never by a name. Pictures with an alpha channel
// or a transparent colour give transparent bitmaps, the others opaque ones.
class ImageDecoder {
public:
    enum class ImageType { Unknown, Png, Jpeg, Gif };

    // The runtime's error for bytes it cannot decode.
    static constexpr int UNKNOWN_TYPE_ID = 2124;

    ImageDecoder() = delete;

    static ImageType detect(std::span<const std::uint8_t> bytes) noexcept;
    // Throws Error 2124 "Error #2124: Loaded file is an unknown type." for bytes of another kind,
    // damaged pictures and pictures too large for a bitmap; a size beyond BitmapData::MAX_PIXELS
    // is refused from the header, before anything is decoded.
    static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
