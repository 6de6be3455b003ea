#pragma once

#include <bit>
#include <cstdint>

#include "platform/geom/Point.h"
#include "platform/geom/Vector3D.h"

// Angle normalisation, clamping, zero tests and the intersection of a 3D line with the plane z = 0.
namespace vovuvuzo::MathUtil {

inline constexpr double TWO_PI = 6.283185307179586;

// Where the line through a and b meets the plane z = 0, written into `result` (returned). A line
// parallel to the plane (a.z == b.z) has no such point: the result is (NaN, NaN), so hit tests
// and bounds computed from it miss instead of dividing by zero.
platform::Point& intersectLineWithXYPlane(const platform::Vector3D& a, const platform::Vector3D& b,
                                          platform::Point& result) noexcept;
platform::Point intersectLineWithXYPlane(const platform::Vector3D& a, const platform::Vector3D& b) noexcept;

// The same angle (radians) in −π..π; −π and π stay as they are. Works in one step for any finite
// size; NaN and the infinities give NaN.
double normalizeAngle(double angle) noexcept;

// The value limited to minimum..maximum; NaN is returned unchanged.
constexpr double clamp(double value, double minimum, double maximum) noexcept {
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

// Whether every value is zero of either sign, as `value == 0.0` for each tells. The bits are tested
// (the sign shifted out) instead of comparing floating-point numbers, which needs a branch for NaN
// each: the paths that place every image of a frame ask this.
template <typename... Values>
constexpr bool allZero(Values... values) noexcept {
    return ((std::bit_cast<std::uint64_t>(static_cast<double>(values)) << 1) | ...) == 0;
}

}  // namespace vovuvuzo::MathUtil
