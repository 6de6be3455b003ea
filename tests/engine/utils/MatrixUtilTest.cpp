/*
 * Tests conversion between the 2D Matrix and Matrix3D, mapping points through each, and the
 * prepend and skew operations. Each prepend case is checked two ways. A point is mapped through
 * the prepended matrix and then kBase, and the result is compared with prependMatrix given the
 * equivalent matrix. So each specialised prepend must agree with both. expectMatrixNear allows
 * 1e-12 on all six fields because the trigonometric cases are not exact.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "engine/utils/MatrixUtil.h"
#include "support/GeometryPrinters.h"

namespace matrixutiltest {

using namespace vovuvuzo;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Vector3D;

namespace {

void expectMatrixNear(const Matrix& actual, const Matrix& expected) {
    EXPECT_NEAR(actual.a, expected.a, 1e-12);
    EXPECT_NEAR(actual.b, expected.b, 1e-12);
    EXPECT_NEAR(actual.c, expected.c, 1e-12);
    EXPECT_NEAR(actual.d, expected.d, 1e-12);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-12);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-12);
}

// The 2D matrix of a skew, in the convention the skew operations use.
Matrix skewMatrix(double skewX, double skewY) {
    // a and b come from skewY and c and d from skewX, so skewY tilts the x axis and skewX tilts
    // the y axis.
    return Matrix(std::cos(skewY), std::sin(skewY), -std::sin(skewX), std::cos(skewX), 0, 0);
}

// Non-symmetric and with a non-zero translation, so a product taken in the wrong order gives
// different numbers.
const Matrix kBase(0.5, 1.5, -2.0, 3.0, -7.0, 4.0);

}  // namespace

TEST(MatrixUtil, ConvertTo3DAndBackIsExact) {
    const Matrix m(0.1, -0.2, 0.3, 0.7, 11.5, -3.25);
    Matrix3D result;
    // Prefilled with 9 so that any element convertTo3D leaves unwritten would fail the comparison.
    result.rawData.fill(9.0);
    Matrix3D& returned = MatrixUtil::convertTo3D(m, result);
    EXPECT_EQ(&returned, &result);
    // Column-major order: a and b fill the first column, c and d the second, tx and ty are entries
    // 12 and 13, and z and w stay identity.
    EXPECT_EQ(result.rawData,
              (std::array<double, 16>{0.1, -0.2, 0, 0, 0.3, 0.7, 0, 0, 0, 0, 1, 0, 11.5, -3.25, 0, 1}));

    Matrix back(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(&MatrixUtil::convertTo2D(result, back), &back);
    EXPECT_EQ(back, m);
    EXPECT_EQ(MatrixUtil::convertTo2D(MatrixUtil::convertTo3D(m)), m);
}

TEST(MatrixUtil, TransformCoords3DReadsColumnOrder) {
    Matrix3D m;
    // Rotating 90 about z takes (1,0,0) to (0,1,0), and the translation then gives (10, 21, 30).
    m.appendRotation(90, Vector3D(0, 0, 1));
    m.appendTranslation(10, 20, 30);
    Vector3D result(9, 9, 9, 9);
    MatrixUtil::transformCoords3D(m, 1, 0, 0, result);
    EXPECT_NEAR(result.x, 10, 1e-12);
    EXPECT_NEAR(result.y, 21, 1e-12);
    EXPECT_NEAR(result.z, 30, 1e-12);
    EXPECT_EQ(result.w, 1);

    // With x = 2, the new w is 0.5·2 + 1 = 2. This shows the input w of 123 is not used and x and
    // y are left undivided.
    m.rawData[3] = 0.5;  // the w row is mapped too, and nothing divides by it
    const Vector3D projected = MatrixUtil::transformPoint3D(m, Vector3D(2, 0, 0, 123));
    EXPECT_NEAR(projected.x, 10, 1e-12);
    EXPECT_NEAR(projected.y, 22, 1e-12);
    EXPECT_EQ(projected.w, 2);
}

TEST(MatrixUtil, TransformCoordsMapsThroughTheMatrix) {
    Point result(9, 9);
    EXPECT_EQ(&MatrixUtil::transformCoords(kBase, 2, 1, result), &result);
    // With a = 0.5, b = 1.5, c = −2, d = 3: x' = 0.5·2 − 2·1 − 7 and y' = 1.5·2 + 3·1 + 4.
    EXPECT_EQ(result, Point(-7.0 + (1.0 - 2.0), 4.0 + (3.0 + 3.0)));
    EXPECT_EQ(MatrixUtil::transformPoint(kBase, Point(2, 1)), result);
}

TEST(MatrixUtil, PrependOperationsActBeforeTheMatrix) {
    struct Case {
        const char* name;
        void (*apply)(Matrix&);
        Matrix prepended;
    };
    const Case cases[] = {
        {"translation", [](Matrix& m) { MatrixUtil::prependTranslation(m, 3, -4); }, Matrix(1, 0, 0, 1, 3, -4)},
        {"scale", [](Matrix& m) { MatrixUtil::prependScale(m, 2, -0.5); }, Matrix(2, 0, 0, -0.5, 0, 0)},
        {"rotation",
         [](Matrix& m) { MatrixUtil::prependRotation(m, 0.7); },
         Matrix(std::cos(0.7), std::sin(0.7), -std::sin(0.7), std::cos(0.7), 0, 0)},
        {"skew", [](Matrix& m) { MatrixUtil::prependSkew(m, 0.3, -0.2); }, skewMatrix(0.3, -0.2)},
    };
    const Point p(3, -2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m = kBase;
        c.apply(m);
        // Prepending means p passes through the prepended matrix first and through kBase second.
        const Point expected = MatrixUtil::transformPoint(kBase, MatrixUtil::transformPoint(c.prepended, p));
        const Point actual = MatrixUtil::transformPoint(m, p);
        EXPECT_NEAR(actual.x, expected.x, 1e-12);
        EXPECT_NEAR(actual.y, expected.y, 1e-12);

        Matrix viaPrependMatrix = kBase;
        MatrixUtil::prependMatrix(viaPrependMatrix, c.prepended);
        expectMatrixNear(m, viaPrependMatrix);
    }

    Matrix hand(2, 0, 0, 2, 5, 5);
    MatrixUtil::prependTranslation(hand, 1, 1);
    // The prepended shift (1,1) goes through the scale of 2, so 2 is added to each of tx and ty,
    // which start at 5.
    EXPECT_EQ(hand, Matrix(2, 0, 0, 2, 7, 7)) << "the shift is scaled by the matrix";

    Matrix self = kBase;
    // Passing the same matrix as both target and operand must still give kBase times itself, the
    // same as concat.
    MatrixUtil::prependMatrix(self, self);
    Matrix squared = kBase;
    squared.concat(kBase);
    expectMatrixNear(self, squared);
}

TEST(MatrixUtil, SkewIsAppendedAndSkewsTheTranslation) {
    Matrix m = kBase;
    // skew appends, so the result equals kBase concatenated with the skew matrix, and the
    // translation is skewed too.
    MatrixUtil::skew(m, 0.3, -0.2);
    Matrix expected = kBase;
    expected.concat(skewMatrix(0.3, -0.2));
    expectMatrixNear(m, expected);

    Matrix shifted(1, 0, 0, 1, 10, 0);
    MatrixUtil::skew(shifted, 0, std::numbers::pi / 4);
    // A skewY of π/4 turns the translation (10, 0) partly into y, giving ty = 10·sin(π/4) ≈ 7.07.
    EXPECT_NEAR(shifted.ty, 10 * std::sin(std::numbers::pi / 4), 1e-12);
}

}  // namespace matrixutiltest
