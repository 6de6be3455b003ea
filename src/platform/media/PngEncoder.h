#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/BitmapData.h"

namespace platform {

class File;

// Encodes bitmap data as PNG: 8 bits per channel, straight RGBA for a transparent bitmap and RGB
// for an opaque one, not interlaced, compressed with zlib. Decoding the result gives the bitmap's
// straight colours back (getPixel32), and the same transparency.
class PngEncoder {
public:
    PngEncoder() = delete;

    // Throws ArgumentError "Invalid BitmapData." for a disposed bitmap.
    static std::vector<std::uint8_t> encode(const BitmapData& bitmap);
    // Replaces the file's content with the PNG, atomically (File::writeBytes): the file holds
    // either the whole picture or what it held before; Error 2038 when it cannot be written.
    static void writeFile(const BitmapData& bitmap, const File& file);
};

}  // namespace platform
