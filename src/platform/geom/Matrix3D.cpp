/*
 * Implements Matrix3D on a flat 16-value column-order array. multiply forms the 4x4 product, and
 * append or prepend multiplies on the left or right. Scale and translation update only the
 * affected rows or columns in place. Rotations come from an axis-angle matrix, and the pivot
 * versions wrap them between opposite translations. Determinant and inverse share the twelve 2x2
 * minors of the top and bottom row pairs. The raw-data copies check the buffer bounds before
 * touching any value.
 */
#include "platform/geom/Matrix3D.h"

#include <cmath>
#include <numbers>

#include "platform/util/Error.h"

namespace platform {

namespace {

using RawData = std::array<double, 16>;

// This has the same layout as the default rawData; identity uses it, and it is the result for an
// unusable rotation axis.
constexpr RawData kIdentity{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

// lhs × rhs in column order: entry (r, c) = Σk lhs(r, k) · rhs(k, c).
RawData multiply(const RawData& lhs, const RawData& rhs) noexcept {
    RawData product;
    for (std::size_t column = 0; column < 4; ++column) {
        const double* rhsColumn = &rhs[4 * column];
        for (std::size_t row = 0; row < 4; ++row) {
            // Row r of lhs is read at lhs[r], lhs[4+r], lhs[8+r] and lhs[12+r]. The result goes to
            // a fresh array, so either operand may be the rawData being replaced.
            product[4 * column + row] = lhs[row] * rhsColumn[0] + lhs[4 + row] * rhsColumn[1] +
                                        lhs[8 + row] * rhsColumn[2] + lhs[12 + row] * rhsColumn[3];
        }
    }
    return product;
}

// The right-handed rotation about a unit axis (Rodrigues' formula), or the identity when the
// axis has no usable direction.
RawData rotation(double degrees, const Vector3D& axis) noexcept {
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A zero, NaN or infinite length gives no direction, so no rotation happens.
    if (!(length > 0.0) || !std::isfinite(length)) return kIdentity;
    const double x = axis.x / length;
    const double y = axis.y / length;
    const double z = axis.z / length;
    const double radians = degrees * (std::numbers::pi / 180.0);
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    // Example: 90° about (0, 0, 2) normalises to the z axis, with cosine 0, sine 1 and t 1. The
    // first column is then (0, 1, 0), so x turns to y.
    const double t = 1.0 - cosine;
    // Column by column: the images of the x, y and z axes, then the (zero) translation.
    return RawData{t * x * x + cosine, t * x * y + sine * z, t * x * z - sine * y, 0.0,
                   t * x * y - sine * z, t * y * y + cosine, t * y * z + sine * x, 0.0,
                   t * x * z + sine * y, t * y * z - sine * x, t * z * z + cosine, 0.0,
                   0.0, 0.0, 0.0, 1.0};
}

// The 2x2 sub-determinants of the upper two rows (s) and lower two rows (c) from which the
// determinant and the inverse are built.
struct Minors {
    double s[6];
    double c[6];
};

Minors minorsOf(const RawData& m) noexcept {
    auto at = [&m](int row, int column) { return m[static_cast<std::size_t>(4 * column + row)]; };
    Minors minors;
    // Each s[k] uses the same column pair as its counterpart in c at index 5 − k would leave out.
    // For example, s[0] covers columns 0 and 1 and c[5] covers columns 2 and 3, which is what
    // determinantOf pairs.
    minors.s[0] = at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1);
    minors.s[1] = at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2);
    minors.s[2] = at(0, 0) * at(1, 3) - at(1, 0) * at(0, 3);
    minors.s[3] = at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2);
    minors.s[4] = at(0, 1) * at(1, 3) - at(1, 1) * at(0, 3);
    minors.s[5] = at(0, 2) * at(1, 3) - at(1, 2) * at(0, 3);
    minors.c[5] = at(2, 2) * at(3, 3) - at(3, 2) * at(2, 3);
    minors.c[4] = at(2, 1) * at(3, 3) - at(3, 1) * at(2, 3);
    minors.c[3] = at(2, 1) * at(3, 2) - at(3, 1) * at(2, 2);
    minors.c[2] = at(2, 0) * at(3, 3) - at(3, 0) * at(2, 3);
    minors.c[1] = at(2, 0) * at(3, 2) - at(3, 0) * at(2, 2);
    minors.c[0] = at(2, 0) * at(3, 1) - at(3, 0) * at(2, 1);
    return minors;
}

double determinantOf(const Minors& n) noexcept {
    // This is a Laplace expansion along the top two rows: each top-row minor is multiplied by the
    // bottom-row minor of the complementary columns, with the expansion's signs.
    return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] + n.s[5] * n.c[0];
}

void requireSixteenValues(std::size_t size, std::size_t index) {
    // index > size is tested first so that size − index cannot wrap around. For size 20, indices 0
    // to 4 pass, and index 5 leaves 15 values and throws.
    if (index > size || size - index < 16) throw RangeError("Raw data of a 4x4 matrix needs 16 values from the index");
}

}  // namespace

void Matrix3D::identity() noexcept { rawData = kIdentity; }

void Matrix3D::append(const Matrix3D& m) noexcept { rawData = multiply(m.rawData, rawData); }

void Matrix3D::prepend(const Matrix3D& m) noexcept { rawData = multiply(rawData, m.rawData); }

void Matrix3D::appendScale(double sx, double sy, double sz) noexcept {
    // S × this scales rows 0 to 2 of every column by sx, sy and sz; row 3, the w row, is
    // untouched.
    for (std::size_t column = 0; column < 4; ++column) {
        rawData[4 * column] *= sx;
        rawData[4 * column + 1] *= sy;
        rawData[4 * column + 2] *= sz;
    }
}

void Matrix3D::prependScale(double sx, double sy, double sz) noexcept {
    // this × S scales columns 0 to 2, the images of the axes, and leaves the translation column
    // alone.
    for (std::size_t row = 0; row < 4; ++row) {
        rawData[row] *= sx;
        rawData[4 + row] *= sy;
        rawData[8 + row] *= sz;
    }
}

void Matrix3D::appendTranslation(double x, double y, double z) noexcept {
    for (std::size_t column = 0; column < 4; ++column) {
        // T × this adds the offset times row 3 to rows 0 to 2. For an affine matrix, row 3 is 0 in
        // the first three columns and 1 in the last, so only the translation moves, by (x, y, z).
        const double w = rawData[4 * column + 3];
        rawData[4 * column] += x * w;
        rawData[4 * column + 1] += y * w;
        rawData[4 * column + 2] += z * w;
    }
}

void Matrix3D::prependTranslation(double x, double y, double z) noexcept {
    for (std::size_t row = 0; row < 4; ++row) {
        // this × T adds x, y and z times the first three columns to the translation column, which
        // is the old matrix applied to the offset.
        rawData[12 + row] += x * rawData[row] + y * rawData[4 + row] + z * rawData[8 + row];
    }
}

void Matrix3D::appendRotation(double degrees, const Vector3D& axis) noexcept {
    rawData = multiply(rotation(degrees, axis), rawData);
}

void Matrix3D::appendRotation(double degrees, const Vector3D& axis, const Vector3D& pivot) noexcept {
    // Points first move so the pivot sits at the origin, then rotate, then move back; all three
    // steps apply after the current mapping.
    appendTranslation(-pivot.x, -pivot.y, -pivot.z);
    appendRotation(degrees, axis);
    appendTranslation(pivot.x, pivot.y, pivot.z);
}

void Matrix3D::prependRotation(double degrees, const Vector3D& axis) noexcept {
    rawData = multiply(rawData, rotation(degrees, axis));
}

void Matrix3D::prependRotation(double degrees, const Vector3D& axis, const Vector3D& pivot) noexcept {
    // Prepends act in the reverse of the call order, so the last one, the shift by −pivot, is
    // applied to a point first.
    prependTranslation(pivot.x, pivot.y, pivot.z);
    prependRotation(degrees, axis);
    prependTranslation(-pivot.x, -pivot.y, -pivot.z);
}

double Matrix3D::determinant() const noexcept { return determinantOf(minorsOf(rawData)); }

bool Matrix3D::invert() noexcept {
    const Minors n = minorsOf(rawData);
    const double det = determinantOf(n);
    // Returning before any write leaves the matrix unchanged; the negation also rejects a NaN
    // determinant.
    if (!(std::abs(det) > 0.0)) return false;
    const RawData& m = rawData;
    auto at = [&m](int row, int column) { return m[static_cast<std::size_t>(4 * column + row)]; };
    // The first two columns of the inverse use the bottom-row minors c with rows 1 and 0 of the
    // matrix. The last two use the top-row minors s with rows 3 and 2.
    const double* s = n.s;
    const double* c = n.c;
    // Inverse entries (row, column), written in column order.
    const RawData inverse{
        (at(1, 1) * c[5] - at(1, 2) * c[4] + at(1, 3) * c[3]) / det,
        (-at(1, 0) * c[5] + at(1, 2) * c[2] - at(1, 3) * c[1]) / det,
        (at(1, 0) * c[4] - at(1, 1) * c[2] + at(1, 3) * c[0]) / det,
        (-at(1, 0) * c[3] + at(1, 1) * c[1] - at(1, 2) * c[0]) / det,

        (-at(0, 1) * c[5] + at(0, 2) * c[4] - at(0, 3) * c[3]) / det,
        (at(0, 0) * c[5] - at(0, 2) * c[2] + at(0, 3) * c[1]) / det,
        (-at(0, 0) * c[4] + at(0, 1) * c[2] - at(0, 3) * c[0]) / det,
        (at(0, 0) * c[3] - at(0, 1) * c[1] + at(0, 2) * c[0]) / det,

        (at(3, 1) * s[5] - at(3, 2) * s[4] + at(3, 3) * s[3]) / det,
        (-at(3, 0) * s[5] + at(3, 2) * s[2] - at(3, 3) * s[1]) / det,
        (at(3, 0) * s[4] - at(3, 1) * s[2] + at(3, 3) * s[0]) / det,
        (-at(3, 0) * s[3] + at(3, 1) * s[1] - at(3, 2) * s[0]) / det,

        (-at(2, 1) * s[5] + at(2, 2) * s[4] - at(2, 3) * s[3]) / det,
        (at(2, 0) * s[5] - at(2, 2) * s[2] + at(2, 3) * s[1]) / det,
        (-at(2, 0) * s[4] + at(2, 1) * s[2] - at(2, 3) * s[0]) / det,
        (at(2, 0) * s[3] - at(2, 1) * s[1] + at(2, 2) * s[0]) / det,
    };
    rawData = inverse;
    return true;
}

Vector3D Matrix3D::transformVector(const Vector3D& v) const noexcept {
    const RawData& r = rawData;
    // w is row 3 times (x, y, z, 1); for an affine matrix it comes out 1.
    return Vector3D(r[0] * v.x + r[4] * v.y + r[8] * v.z + r[12], r[1] * v.x + r[5] * v.y + r[9] * v.z + r[13],
                    r[2] * v.x + r[6] * v.y + r[10] * v.z + r[14], r[3] * v.x + r[7] * v.y + r[11] * v.z + r[15]);
}

Vector3D Matrix3D::deltaTransformVector(const Vector3D& v) const noexcept {
    const RawData& r = rawData;
    return Vector3D(r[0] * v.x + r[4] * v.y + r[8] * v.z, r[1] * v.x + r[5] * v.y + r[9] * v.z,
                    r[2] * v.x + r[6] * v.y + r[10] * v.z, 0.0);
}

void Matrix3D::copyRawDataTo(std::span<double> target, std::size_t index, bool transpose) const {
    requireSixteenValues(target.size(), index);
    for (std::size_t column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < 4; ++row) {
            // With transpose, value (row, column) goes to 4·row + column, so the buffer reads row
            // by row.
            const std::size_t slot = transpose ? 4 * row + column : 4 * column + row;
            target[index + slot] = rawData[4 * column + row];
        }
    }
}

void Matrix3D::copyRawDataFrom(std::span<const double> source, std::size_t index, bool transpose) {
    // The bounds check runs before any element is assigned, so a short source leaves the matrix as
    // it was.
    requireSixteenValues(source.size(), index);
    for (std::size_t column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < 4; ++row) {
            const std::size_t slot = transpose ? 4 * row + column : 4 * column + row;
            rawData[4 * column + row] = source[index + slot];
        }
    }
}

void Matrix3D::setPosition(const Vector3D& position) noexcept {
    // Only the translation column changes; index 15 and the other entries keep their values.
    rawData[12] = position.x;
    rawData[13] = position.y;
    rawData[14] = position.z;
}

}  // namespace platform
