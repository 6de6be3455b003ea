#pragma once

#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Point.h"
#include "platform/geom/Vector3D.h"

// Operations on 2D affine and 4x4 matrices. Each operation that computes a value comes twice:
// with a result object, which is overwritten and returned (per-frame callers pass scratch
// objects and nothing is allocated), and without, returning a new value. The `prepend…`
// operations and `skew` change the given matrix in place.
namespace vovuvuzo::MatrixUtil {

// The 4x4 equivalent of the 2D matrix: raw data [a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1].
platform::Matrix3D& convertTo3D(const platform::Matrix& matrix, platform::Matrix3D& result) noexcept;
platform::Matrix3D convertTo3D(const platform::Matrix& matrix) noexcept;

// The 2D matrix in the x-y part of the 4x4 matrix (raw values 0, 1, 4, 5, 12, 13); the rest is ignored.
platform::Matrix& convertTo2D(const platform::Matrix3D& matrix, platform::Matrix& result) noexcept;
platform::Matrix convertTo2D(const platform::Matrix3D& matrix) noexcept;

// The point (x, y) mapped through the matrix.
constexpr platform::Point& transformCoords(const platform::Matrix& matrix, double x, double y,
                                           platform::Point& result) noexcept {
    result.setTo(matrix.tx + (matrix.a * x + matrix.c * y), matrix.ty + (matrix.d * y + matrix.b * x));
    return result;
}
constexpr platform::Point transformCoords(const platform::Matrix& matrix, double x, double y) noexcept {
    platform::Point result;
    return transformCoords(matrix, x, y, result);
}

constexpr platform::Point& transformPoint(const platform::Matrix& matrix, const platform::Point& point,
                                          platform::Point& result) noexcept {
    return transformCoords(matrix, point.x, point.y, result);
}
constexpr platform::Point transformPoint(const platform::Matrix& matrix, const platform::Point& point) noexcept {
    return transformCoords(matrix, point.x, point.y);
}

// The point (x, y, z, 1) mapped through the matrix, w included; nothing is divided by w.
platform::Vector3D& transformCoords3D(const platform::Matrix3D& matrix, double x, double y, double z,
                                      platform::Vector3D& result) noexcept;
platform::Vector3D transformCoords3D(const platform::Matrix3D& matrix, double x, double y, double z) noexcept;

// transformCoords3D of the vector's x, y and z (its w is not read).
platform::Vector3D& transformPoint3D(const platform::Matrix3D& matrix, const platform::Vector3D& point,
                                     platform::Vector3D& result) noexcept;
platform::Vector3D transformPoint3D(const platform::Matrix3D& matrix, const platform::Vector3D& point) noexcept;

// Appends a skew (radians); the translation is skewed as well.
void skew(platform::Matrix& matrix, double skewX, double skewY) noexcept;

// result = base × prepended: the prepended transformation acts first (result may be either of them).
constexpr void multiply(platform::Matrix& result, const platform::Matrix& base, const platform::Matrix& prepended) noexcept {
    const platform::Matrix m = base;
    const platform::Matrix p = prepended;
    result.setTo(m.a * p.a + m.c * p.b, m.b * p.a + m.d * p.b, m.a * p.c + m.c * p.d, m.b * p.c + m.d * p.d,
                 m.tx + m.a * p.tx + m.c * p.ty, m.ty + m.b * p.tx + m.d * p.ty);
}

// base = base × prepended: the prepended transformation acts first (prepended may be base).
constexpr void prependMatrix(platform::Matrix& base, const platform::Matrix& prepended) noexcept {
    multiply(base, base, prepended);
}
void prependTranslation(platform::Matrix& matrix, double tx, double ty) noexcept;
void prependScale(platform::Matrix& matrix, double sx, double sy) noexcept;
void prependRotation(platform::Matrix& matrix, double angle) noexcept;
void prependSkew(platform::Matrix& matrix, double skewX, double skewY) noexcept;

}  // namespace vovuvuzo::MatrixUtil
