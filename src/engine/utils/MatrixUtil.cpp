/*
 * Converts between 2D affine and 4x4 matrices, maps points through 4x4 matrices and applies skew,
 * translation, scale and rotation in place. Raw data is laid out by columns: entries 12 to 14 hold
 * the translation. Each overload without a result argument builds a default object and forwards to
 * the one that takes it.
 */
#include "engine/utils/MatrixUtil.h"

#include <cmath>

namespace vovuvuzo::MatrixUtil {

platform::Matrix3D& convertTo3D(const platform::Matrix& matrix, platform::Matrix3D& result) noexcept {
    // a and b fill the first column, c and d the second, and tx and ty the fourth; z passes
    // through unchanged.
    result.rawData = {matrix.a, matrix.b, 0.0, 0.0, matrix.c, matrix.d, 0.0, 0.0,
                      0.0, 0.0, 1.0, 0.0, matrix.tx, matrix.ty, 0.0, 1.0};
    return result;
}

platform::Matrix3D convertTo3D(const platform::Matrix& matrix) noexcept {
    platform::Matrix3D result;
    return convertTo3D(matrix, result);
}

platform::Matrix& convertTo2D(const platform::Matrix3D& matrix, platform::Matrix& result) noexcept {
    const auto& r = matrix.rawData;
    result.setTo(r[0], r[1], r[4], r[5], r[12], r[13]);
    return result;
}

platform::Matrix convertTo2D(const platform::Matrix3D& matrix) noexcept {
    platform::Matrix result;
    return convertTo2D(matrix, result);
}

platform::Vector3D& transformCoords3D(const platform::Matrix3D& matrix, double x, double y, double z,
                                      platform::Vector3D& result) noexcept {
    const auto& r = matrix.rawData;
    // Each output coordinate reads one matrix row with a stride of 4 against (x, y, z, 1).
    result.x = r[0] * x + r[4] * y + r[8] * z + r[12];
    result.y = r[1] * x + r[5] * y + r[9] * z + r[13];
    result.z = r[2] * x + r[6] * y + r[10] * z + r[14];
    result.w = r[3] * x + r[7] * y + r[11] * z + r[15];
    return result;
}

platform::Vector3D transformCoords3D(const platform::Matrix3D& matrix, double x, double y, double z) noexcept {
    platform::Vector3D result;
    return transformCoords3D(matrix, x, y, z, result);
}

platform::Vector3D& transformPoint3D(const platform::Matrix3D& matrix, const platform::Vector3D& point,
                                     platform::Vector3D& result) noexcept {
    return transformCoords3D(matrix, point.x, point.y, point.z, result);
}

platform::Vector3D transformPoint3D(const platform::Matrix3D& matrix, const platform::Vector3D& point) noexcept {
    return transformCoords3D(matrix, point.x, point.y, point.z);
}

void skew(platform::Matrix& matrix, double skewX, double skewY) noexcept {
    const double sinX = std::sin(skewX);
    const double cosX = std::cos(skewX);
    const double sinY = std::sin(skewY);
    const double cosY = std::cos(skewY);
    // The old values are copied first, because each new entry reads entries that setTo overwrites.
    const platform::Matrix m = matrix;
    // Each pair (a, b), (c, d) and (tx, ty) is mapped by the skew matrix [cosY, −sinX; sinY,
    // cosX], so the translation is skewed too.
    matrix.setTo(m.a * cosY - m.b * sinX, m.a * sinY + m.b * cosX, m.c * cosY - m.d * sinX, m.c * sinY + m.d * cosX,
                 m.tx * cosY - m.ty * sinX, m.tx * sinY + m.ty * cosX);
}

void prependTranslation(platform::Matrix& matrix, double tx, double ty) noexcept {
    // The offset is taken in the matrix's own space, so the translation grows by the linear part
    // applied to it: with a = 2 and tx = 3, matrix.tx grows by 6.
    matrix.tx += matrix.a * tx + matrix.c * ty;
    matrix.ty += matrix.b * tx + matrix.d * ty;
}

void prependScale(platform::Matrix& matrix, double sx, double sy) noexcept {
    // Scaling that acts first multiplies column (a, b) by sx and column (c, d) by sy; the
    // translation stays.
    matrix.setTo(matrix.a * sx, matrix.b * sx, matrix.c * sy, matrix.d * sy, matrix.tx, matrix.ty);
}

void prependRotation(platform::Matrix& matrix, double angle) noexcept {
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    // Rotation that acts first mixes the columns: the new (a, b) is cos·(a, b) + sin·(c, d), and
    // the new (c, d) is cos·(c, d) − sin·(a, b).
    const platform::Matrix m = matrix;
    matrix.setTo(cosine * m.a + sine * m.c, cosine * m.b + sine * m.d, cosine * m.c - sine * m.a,
                 cosine * m.d - sine * m.b, m.tx, m.ty);
}

void prependSkew(platform::Matrix& matrix, double skewX, double skewY) noexcept {
    const double sinX = std::sin(skewX);
    const double cosX = std::cos(skewX);
    const double sinY = std::sin(skewY);
    const double cosY = std::cos(skewY);
    // As in prependRotation, the columns are mixed, using the skew angles' sines and cosines, and
    // the translation stays.
    const platform::Matrix m = matrix;
    matrix.setTo(m.a * cosY + m.c * sinY, m.b * cosY + m.d * sinY, m.c * cosX - m.a * sinX, m.d * cosX - m.b * sinX,
                 m.tx, m.ty);
}

}  // namespace vovuvuzo::MatrixUtil
