#pragma once

#include <cstdint>

namespace assetgen {

// A straight (not premultiplied) colour, each channel from 0 to 1.
struct Colour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    // 0xRRGGBB with the given opacity.
    static constexpr Colour hex(std::uint32_t rgb, double alpha = 1.0) noexcept {
        return Colour{static_cast<double>((rgb >> 16) & 0xFFu) / 255.0, static_cast<double>((rgb >> 8) & 0xFFu) / 255.0,
                      static_cast<double>(rgb & 0xFFu) / 255.0, alpha};
    }

    constexpr Colour withAlpha(double value) const noexcept { return Colour{red, green, blue, value}; }
};

}  // namespace assetgen
