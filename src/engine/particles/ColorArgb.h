#pragma once

#include <cstdint>

namespace vovuvuzo {

// A colour as four fractional channels, nominally 0..1, that may leave that range while a particle
// interpolates between its start and end colours; packing clamps them.
class ColorArgb {
public:
    constexpr ColorArgb(double red = 0.0, double green = 0.0, double blue = 0.0, double alpha = 0.0) noexcept
        : red(red), green(green), blue(blue), alpha(alpha) {}

    // 0xRRGGBB; each channel below 0 (or not a number) packs as 0, above 1 as 255, else as the
    // channel times 255, truncated.
    std::uint32_t toRgb() const noexcept;
    // 0xAARRGGBB, alpha packed like the colour channels.
    std::uint32_t toArgb() const noexcept;
    // Red, green and blue from 0xRRGGBB, each byte divided by 255; alpha stays.
    void fromRgb(std::uint32_t color) noexcept;
    // All four channels from 0xAARRGGBB.
    void fromArgb(std::uint32_t color) noexcept;
    void copyFrom(const ColorArgb& other) noexcept { *this = other; }

    // A colour from 0xRRGGBB with alpha 0.
    static ColorArgb makeFromRgb(std::uint32_t color) noexcept;
    static ColorArgb makeFromArgb(std::uint32_t color) noexcept;

    double red;
    double green;
    double blue;
    double alpha;
};

}  // namespace vovuvuzo
