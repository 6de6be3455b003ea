#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/BitmapData.h"

// Picture files made in memory for tests that decode them.
namespace testsupport {

// PNG of the bitmap's pixels, with an alpha channel (straight, as PNG stores it) when the bitmap
// is transparent.
std::vector<std::uint8_t> encodePng(const platform::BitmapData& bitmap);
// JPEG of the bitmap's colours at the given quality (0-100).
std::vector<std::uint8_t> encodeJpeg(const platform::BitmapData& bitmap, int quality = 95);
// A GIF of 2 x 1 pixels: red, then a pixel of the transparent colour.
std::vector<std::uint8_t> redAndTransparentGif();

}  // namespace testsupport
