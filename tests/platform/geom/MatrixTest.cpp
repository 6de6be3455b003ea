/*
 * Tests a 2D affine matrix whose constructor takes a, b, c, d, tx, ty and maps (x, y) to (a·x +
 * c·y + tx, b·x + d·y + ty). kSamples holds four invertible matrices, with determinants 1, 8, 4.5
 * and -2.1875, used in pairs to check composition order and inversion. The tests also check that
 * scale, rotate and translate act after the current mapping, that identity() resets the matrix,
 * and what a singular matrix does when inverted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "support/GeometryPrinters.h"

using platform::Matrix;
using platform::Point;

namespace {

void expectPointNear(const Point& actual, const Point& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

const Matrix kSamples[] = {
    Matrix(),
    Matrix(2.0, 0.0, 0.0, 4.0, 10.0, 20.0),
    Matrix(0.5, 1.5, -2.0, 3.0, -7.0, 4.0),
    Matrix(-1.0, 0.25, 0.75, 2.0, 0.0, -3.5),
};

}  // namespace

TEST(Matrix, StartsAsIdentityAndMapsPointsAsAxPlusCyPlusTx) {
    EXPECT_EQ(Matrix(), Matrix(1, 0, 0, 1, 0, 0));
    const Matrix m(2, 3, 5, 7, 11, 13);
    // x = 2·1 + 5·10 + 11 = 63 and y = 3·1 + 7·10 + 13 = 86.
    EXPECT_EQ(m.transformPoint(Point(1, 10)), Point(2 + 50 + 11, 3 + 70 + 13));
    EXPECT_EQ(m.deltaTransformPoint(Point(1, 10)), Point(2 + 50, 3 + 70)) << "delta transform must ignore translation";
}

TEST(Matrix, ConcatAppliesTheOldMatrixFirstThenTheArgument) {
    const Point p(3, -2);
    for (const Matrix& first : kSamples) {
        for (const Matrix& second : kSamples) {
            Matrix combined = first;
            // concat(second) keeps first's mapping and then applies second, checked for every
            // ordered pair of samples.
            combined.concat(second);
            expectPointNear(combined.transformPoint(p), second.transformPoint(first.transformPoint(p)), "concat order");
        }
    }
    Matrix self(0.5, 1.5, -2.0, 3.0, -7.0, 4.0);
    const Matrix copy = self;
    // Concatenating with itself must use the old values throughout, giving the mapping applied
    // twice.
    self.concat(self);
    expectPointNear(self.transformPoint(p), copy.transformPoint(copy.transformPoint(p)), "concat with itself");
}

TEST(Matrix, ScaleRotateAndTranslateActAfterTheCurrentMapping) {
    Matrix m;
    m.translate(10, 0);
    m.scale(2, 3);
    // (1,1) becomes (11,1) after the shift, then (22,3) after the scale.
    EXPECT_EQ(m.transformPoint(Point(1, 1)), Point(22, 3)) << "translate then scale";

    Matrix r;
    r.translate(1, 0);
    r.rotate(std::numbers::pi / 2);
    // (1,0) is shifted to (2,0), then a quarter turn takes it to (0,2).
    expectPointNear(r.transformPoint(Point(1, 0)), Point(0, 2), "a quarter turn maps +x to +y after the shift");

    Matrix identity(2, 3, 4, 5, 6, 7);
    identity.identity();
    EXPECT_EQ(identity, Matrix());
}

TEST(Matrix, InvertUndoesTheMapping) {
    Matrix hand(2, 0, 0, 4, 10, 20);
    ASSERT_TRUE(hand.invert());
    // Inverting the scales gives 0.5 and 0.25; the translation becomes -10·0.5 = -5 and -20·0.25 =
    // -5.
    EXPECT_EQ(hand, Matrix(0.5, 0, 0, 0.25, -5, -5));

    const Point p(3, -2);
    for (const Matrix& sample : kSamples) {
        Matrix inverse = sample;
        ASSERT_TRUE(inverse.invert());
        expectPointNear(inverse.transformPoint(sample.transformPoint(p)), p, "inverse after matrix");
    }
}

TEST(Matrix, SingularInverseMapsEveryPointToNaNSoContainmentFails) {
    // A child scaled to 0 must not be hit: its inverse has no finite answer.
    Matrix zeroScale(0, 0, 0, 0, 10, 10);
    // invert() returns false and leaves a matrix that maps every point to NaN. Every comparison
    // with NaN is false, so containsPoint fails.
    EXPECT_FALSE(zeroScale.invert());
    const Point mapped = zeroScale.transformPoint(Point(10, 10));
    EXPECT_TRUE(std::isnan(mapped.x) && std::isnan(mapped.y));
    EXPECT_FALSE(platform::Rectangle(0, 0, 100, 100).containsPoint(mapped));

    Matrix collinear(1, 2, 2, 4, 0, 0);
    // 1·4 − 2·2 = 0, even though no field is zero.
    EXPECT_FALSE(collinear.invert()) << "determinant 0 without a zero field";
}
