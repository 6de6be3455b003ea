#pragma once

#include <cstdint>

namespace platform {

// A filter a text field is drawn through, as the runtime's blur, drop-shadow and glow filters:
// blur softens the text itself; drop shadow and glow paint a blurred copy of the text's shape in
// their colour below it, the shadow moved by `distance` pixels at `angle` degrees (clockwise from
// the x axis). Blur radii are in pixels; `strength` multiplies the copy's coverage.
struct BitmapFilter {
    enum class Kind { Blur, DropShadow, Glow };

    Kind kind = Kind::Blur;
    double blurX = 4.0;
    double blurY = 4.0;
    double angle = 0.0;
    double distance = 0.0;
    std::uint32_t color = 0;
    double alpha = 1.0;
    double strength = 1.0;

    static BitmapFilter blur(double blurX = 4.0, double blurY = 4.0) noexcept {
        return BitmapFilter{Kind::Blur, blurX, blurY, 0.0, 0.0, 0, 1.0, 1.0};
    }
    static BitmapFilter dropShadow(double distance = 4.0, double angle = 45.0, std::uint32_t color = 0,
                                   double alpha = 1.0, double blurX = 4.0, double blurY = 4.0,
                                   double strength = 1.0) noexcept {
        return BitmapFilter{Kind::DropShadow, blurX, blurY, angle, distance, color & 0xFFFFFF, alpha, strength};
    }
    static BitmapFilter glow(std::uint32_t color = 0xFF0000, double alpha = 1.0, double blurX = 6.0, double blurY = 6.0,
                             double strength = 2.0) noexcept {
        return BitmapFilter{Kind::Glow, blurX, blurY, 0.0, 0.0, color & 0xFFFFFF, alpha, strength};
    }

    bool operator==(const BitmapFilter&) const = default;
};

}  // namespace platform
