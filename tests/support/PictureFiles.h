#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/BitmapData.h"

// Picture files made in memory for tests and benchmarks that decode them.
namespace testsupport {

// PNG of the bitmap's pixels, with an alpha channel (straight, as PNG stores it) when the bitmap
// is transparent.
std::vector<std::uint8_t> encodePng(const platform::BitmapData& bitmap);

// A PNG of any kind, written as given.
struct PngPicture {
    enum ColourType : std::uint8_t { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };

    int width = 1;
    int height = 1;
    ColourType colourType = RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    // One value per channel of each pixel, row by row from the top.
    std::vector<std::uint16_t> samples;
    // Palette entries as 0xRRGGBB, and the alpha of the first entries (a tRNS chunk).
    std::vector<std::uint32_t> palette = {};
    std::vector<std::uint8_t> paletteAlpha = {};
    // The transparent colour of a grey (first value) or RGB picture (a tRNS chunk).
    std::optional<std::vector<std::uint16_t>> transparentColour = {};
};
std::vector<std::uint8_t> encodePng(const PngPicture& picture);

// JPEG of the bitmap's colours at the given quality (0-100): baseline with the colour halved both
// ways, as most cameras and tools write it (4:2:0), progressive the same way, or grey alone.
enum class JpegKind { Baseline, Progressive, Grey };
std::vector<std::uint8_t> encodeJpeg(const platform::BitmapData& bitmap, int quality = 95,
                                     JpegKind kind = JpegKind::Baseline);

// GIF of the bitmap in one frame as large as the screen, with a global palette of its colours;
// every pixel of alpha 0 becomes one transparent colour. Throws when the bitmap holds more than
// 256 colours.
std::vector<std::uint8_t> encodeGif(const platform::BitmapData& bitmap, bool interlaced = false);

// A GIF of 2 x 1 pixels: red, then a pixel of the transparent colour.
std::vector<std::uint8_t> redAndTransparentGif();

// The bytes of a crafted picture of the image-decoding fuzz corpus, by file name.
std::vector<std::uint8_t> craftedPicture(const std::string& name);

}  // namespace testsupport
