#pragma once

namespace platform {

// A position or an offset in a 2D coordinate space.
struct Point {
    double x = 0.0;
    double y = 0.0;

    constexpr Point() noexcept = default;
    constexpr Point(double px, double py) noexcept : x(px), y(py) {}

    constexpr void setTo(double px, double py) noexcept {
        x = px;
        y = py;
    }

    constexpr bool operator==(const Point&) const noexcept = default;
};

}  // namespace platform
