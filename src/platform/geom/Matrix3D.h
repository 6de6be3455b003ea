#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/geom/Vector3D.h"

namespace platform {

// A 4x4 transformation of homogeneous 3D points, which are column vectors (x, y, z, 1).
// `append` operations apply their transformation after the one the matrix holds, `prepend`
// operations before it. Rotations take degrees and are right-handed: about z, (1, 0, 0) turns
// toward (0, 1, 0).
class Matrix3D {
public:
    // Column order: the value of row r and column c at index 4·c + r; the translation is at
    // indices 12, 13 and 14. This is also the layout exchanged with raw-data buffers.
    std::array<double, 16> rawData{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

    Matrix3D() noexcept = default;

    void identity() noexcept;
    void copyFrom(const Matrix3D& other) noexcept { rawData = other.rawData; }

    // this = m × this: the matrix then maps first by its old self, then by m (m may be this).
    void append(const Matrix3D& m) noexcept;
    // this = this × m: m acts first (m may be this).
    void prepend(const Matrix3D& m) noexcept;

    void appendScale(double sx, double sy, double sz) noexcept;
    void prependScale(double sx, double sy, double sz) noexcept;
    void appendTranslation(double x, double y, double z) noexcept;
    void prependTranslation(double x, double y, double z) noexcept;
    // Rotation by `degrees` about `axis` (normalised here; a zero or non-finite axis rotates
    // nothing) through the origin or through `pivot`.
    void appendRotation(double degrees, const Vector3D& axis) noexcept;
    void appendRotation(double degrees, const Vector3D& axis, const Vector3D& pivot) noexcept;
    void prependRotation(double degrees, const Vector3D& axis) noexcept;
    void prependRotation(double degrees, const Vector3D& axis, const Vector3D& pivot) noexcept;

    // Replaces the matrix by its inverse and returns true; a singular matrix (determinant 0 or
    // not a number) is left unchanged and the call returns false.
    bool invert() noexcept;
    double determinant() const noexcept;

    // The point (v.x, v.y, v.z, 1) mapped through the matrix; w of the result is the mapped w
    // (no division by it takes place).
    Vector3D transformVector(const Vector3D& v) const noexcept;
    // (v.x, v.y, v.z) mapped by the upper 3x3 part only, without translation; w of the result is 0.
    Vector3D deltaTransformVector(const Vector3D& v) const noexcept;

    // Write or read the 16 raw values at target[index] .. target[index + 15], in column order,
    // or in row order when `transpose` is set. A buffer too short for 16 values from `index`
    // raises a RangeError and leaves everything unchanged.
    void copyRawDataTo(std::span<double> target, std::size_t index = 0, bool transpose = false) const;
    void copyRawDataFrom(std::span<const double> source, std::size_t index = 0, bool transpose = false);

    // The translation part (indices 12, 13, 14); w of the result is 0.
    Vector3D position() const noexcept { return Vector3D(rawData[12], rawData[13], rawData[14]); }
    void setPosition(const Vector3D& position) noexcept;

    bool operator==(const Matrix3D&) const noexcept = default;
};

}  // namespace platform
