#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/BitmapData.h"

namespace platform {

// Decodes JPEG pictures (baseline or progressive; grey, YCbCr, RGB, CMYK or YCCK) with TurboJPEG,
// straight into a bitmap's memory; the bitmap is opaque. CMYK is turned into RGB as ink on white,
// read as inverted (as Adobe tools write it) when the file carries Adobe's APP14 segment.
// A truncated picture decodes as far as its data goes, the rest grey. A progressive picture whose
// scans no encoder writes (a scan without data, or dozens more than usual) is refused before any
// decoding, since each scan costs a pass over the whole declared picture.
// Throws Error 2124 (ImageDecoder) for anything it cannot decode.
class JpegDecoder {
public:
    JpegDecoder() = delete;

    static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
