#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/BitmapData.h"

namespace platform {

// Decodes the first frame of a GIF picture with giflib, straight into a bitmap's memory: a bitmap
// of the frame's own size (its place on the screen is not kept), transparent when a graphic
// control block before the frame names a transparent colour. A frame without a palette, or whose
// data ends early, is refused. Every size the file declares (the screen and each frame) is checked
// against the bitmap limit before anything is allocated.
// Throws Error 2124 (ImageDecoder) for anything it cannot decode.
class GifDecoder {
public:
    GifDecoder() = delete;

    static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
