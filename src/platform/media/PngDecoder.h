#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/BitmapData.h"

namespace platform {

// Decodes PNG pictures of every kind (grey, RGB, palette, with alpha or a transparent colour, 1 to
// 16 bits per sample, interlaced or not) with libspng, straight into a bitmap's memory. 16-bit
// samples keep their high byte; no gamma is applied. Pictures with an alpha channel, a transparent
// colour or a palette entry below full alpha are transparent.
// Throws Error 2124 (ImageDecoder) for anything it cannot decode.
class PngDecoder {
public:
    PngDecoder() = delete;

    static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
