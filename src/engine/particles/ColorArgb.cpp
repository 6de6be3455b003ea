/*
 * Packs the fractional channels into 8-bit fields of a 32-bit colour and unpacks them again; the
 * ARGB forms reuse the RGB ones and add alpha in the top byte.
 */
#include "engine/particles/ColorArgb.h"

#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

// Worked: 0.5 gives 127.5, stored as 127; 1.2 is clamped to 255 before any multiplying.
std::uint32_t packChannel(double channel) noexcept {
    if (channel < 0.0) return 0;
    if (channel > 1.0) return 255;
    return platform::toUint32(channel * 255.0);
}

// The shift picks the byte: 16 red, 8 green, 0 blue, 24 alpha; a byte of 0x80 reads back as about
// 0.502.
double unpackChannel(std::uint32_t color, int shift) noexcept {
    return static_cast<double>((color >> shift) & 0xFF) / 255.0;
}

}  // namespace

std::uint32_t ColorArgb::toRgb() const noexcept {
    return (packChannel(red) << 16) | (packChannel(green) << 8) | packChannel(blue);
}

std::uint32_t ColorArgb::toArgb() const noexcept {
    return (packChannel(alpha) << 24) | toRgb();
}

void ColorArgb::fromRgb(std::uint32_t color) noexcept {
    red = unpackChannel(color, 16);
    green = unpackChannel(color, 8);
    blue = unpackChannel(color, 0);
}

void ColorArgb::fromArgb(std::uint32_t color) noexcept {
    fromRgb(color);
    alpha = unpackChannel(color, 24);
}

ColorArgb ColorArgb::makeFromRgb(std::uint32_t color) noexcept {
    ColorArgb result;
    result.fromRgb(color);
    return result;
}

ColorArgb ColorArgb::makeFromArgb(std::uint32_t color) noexcept {
    ColorArgb result;
    result.fromArgb(color);
    return result;
}

}  // namespace vovuvuzo
