#pragma once

#include <cstdint>
#include <vector>

namespace platform {
class BitmapData;
}  // namespace platform

namespace assetgen {

// PNG files of pictures, with an alpha channel. The bytes depend on the pixels alone (no time or
// text chunks), so equal pictures give equal files.
class PngEncoding {
public:
    PngEncoding() = delete;

    // Throws std::runtime_error when the encoder fails.
    static std::vector<std::uint8_t> encode(platform::BitmapData& bitmap);
};

}  // namespace assetgen
