#pragma once

#include "platform/geom/Point.h"

namespace platform {

// A 2D affine transformation: the point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
// The operations that change the matrix (concat, scale, rotate, translate) apply their
// transformation after the one the matrix already holds.
struct Matrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    constexpr Matrix() noexcept = default;
    constexpr Matrix(double ma, double mb, double mc, double md, double mtx, double mty) noexcept
        : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}

    constexpr void setTo(double ma, double mb, double mc, double md, double mtx, double mty) noexcept {
        a = ma;
        b = mb;
        c = mc;
        d = md;
        tx = mtx;
        ty = mty;
    }
    constexpr void identity() noexcept { setTo(1.0, 0.0, 0.0, 1.0, 0.0, 0.0); }
    constexpr void copyFrom(const Matrix& other) noexcept { *this = other; }
    constexpr Matrix clone() const noexcept { return *this; }

    // Afterwards the matrix maps a point first by its old self, then by m (m may be this matrix).
    constexpr void concat(const Matrix& m) noexcept {
        setTo(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d, tx * m.a + ty * m.c + m.tx,
              tx * m.b + ty * m.d + m.ty);
    }

    // Replaces the matrix by its inverse and returns true. A singular matrix (determinant 0, or
    // not a number) has no inverse: every field becomes NaN, so whatever is mapped through it
    // comes out as NaN (containment tests then fail), and the call returns false.
    bool invert() noexcept;

    constexpr void scale(double sx, double sy) noexcept {
        a *= sx;
        c *= sx;
        tx *= sx;
        b *= sy;
        d *= sy;
        ty *= sy;
    }
    // Rotation by angle radians: (cos, sin, −sin, cos, 0, 0) applied after the current mapping.
    void rotate(double angle) noexcept;
    constexpr void translate(double dx, double dy) noexcept {
        tx += dx;
        ty += dy;
    }

    constexpr Point transformPoint(const Point& point) const noexcept {
        return Point(a * point.x + c * point.y + tx, b * point.x + d * point.y + ty);
    }
    // The point mapped without the translation (for offsets and directions).
    constexpr Point deltaTransformPoint(const Point& point) const noexcept {
        return Point(a * point.x + c * point.y, b * point.x + d * point.y);
    }

    constexpr bool operator==(const Matrix&) const noexcept = default;
};

}  // namespace platform
