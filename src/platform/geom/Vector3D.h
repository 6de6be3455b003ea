#pragma once

namespace platform {

// A point or direction in 3D with a fourth component w, which 4x4 transformations fill in and
// nothing divides by implicitly.
struct Vector3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr Vector3D() noexcept = default;
    constexpr Vector3D(double px, double py, double pz, double pw = 0.0) noexcept : x(px), y(py), z(pz), w(pw) {}

    // Sets x, y and z; w keeps its value.
    constexpr void setTo(double px, double py, double pz) noexcept {
        x = px;
        y = py;
        z = pz;
    }

    constexpr bool operator==(const Vector3D&) const noexcept = default;
};

}  // namespace platform
