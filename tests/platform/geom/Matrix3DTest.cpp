/*
 * Tests a 4×4 matrix kept as 16 doubles in rawData in column order, with the translation at
 * indices 12 to 14. append... operations add a transform that acts after the current one, and
 * prepend... operations add one that acts before it. Helpers compare vectors and matrices to
 * within 1e-9. sampleMatrix builds a scaled, rotated and translated matrix with a nonzero bottom
 * row. The tests cover storage layout, rotation direction, composition order, inversion and the
 * determinant, delta transforms, and copying raw data with an offset, with transposition and with
 * range checks.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/geom/Matrix3D.h"
#include "platform/util/Error.h"
#include "support/GeometryPrinters.h"

using platform::Matrix3D;
using platform::Vector3D;

namespace {

void expectVectorNear(const Vector3D& actual, const Vector3D& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
    EXPECT_NEAR(actual.w, expected.w, 1e-9);
}

void expectMatrixNear(const Matrix3D& actual, const Matrix3D& expected) {
    // Entries are compared one at a time, so a mismatch reports its raw index.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.rawData[i], expected.rawData[i], 1e-9) << "raw index " << i;
}

Matrix3D sampleMatrix() {
    Matrix3D m;
    m.appendScale(2, 0.5, 3);
    m.appendRotation(30, Vector3D(1, 2, 3));
    m.appendTranslation(4, -5, 6);
    m.rawData[3] = 0.1;  // a projective row, so inversion is tested beyond affine matrices
    m.rawData[7] = -0.2;
    return m;
}

}  // namespace

TEST(Matrix3D, StoresColumnsWithTheTranslationAt12To14) {
    Matrix3D m;
    // A new matrix is the identity.
    EXPECT_EQ(m.rawData, (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    m.appendTranslation(1, 2, 3);
    EXPECT_EQ(m.position(), Vector3D(1, 2, 3));
    EXPECT_EQ(m.rawData[12], 1);
    EXPECT_EQ(m.rawData[13], 2);
    EXPECT_EQ(m.rawData[14], 3);
    // The translation becomes (7, 8, 9). The 5 passed as w does not carry through: transforming
    // the origin gives w = 1.
    m.setPosition(Vector3D(7, 8, 9, 5));
    EXPECT_EQ(m.transformVector(Vector3D(0, 0, 0)), Vector3D(7, 8, 9, 1));
}

TEST(Matrix3D, RotationsAreRightHandedInDegrees) {
    struct Case {
        const char* name;
        Vector3D axis;
        Vector3D from;
        Vector3D to;
    };
    // Each case turns a point 90 degrees. The expected w is 1 because transformVector always
    // returns w = 1. A zero-length axis leaves the point as it was.
    const Case cases[] = {
        {"about z, x turns toward y", {0, 0, 1}, {1, 0, 0}, {0, 1, 0, 1}},
        {"about x, y turns toward z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 1}},
        {"about y, z turns toward x", {0, 1, 0}, {0, 0, 1}, {1, 0, 0, 1}},
        {"an unnormalised axis is normalised", {0, 0, 5}, {1, 0, 0}, {0, 1, 0, 1}},
        {"a zero axis rotates nothing", {0, 0, 0}, {1, 2, 3}, {1, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3D m;
        m.appendRotation(90, c.axis);
        expectVectorNear(m.transformVector(c.from), c.to);
    }
    Matrix3D pivoted;
    // The third argument is a pivot. (2,0,0) lies at offset (1,0,0) from the pivot (1,0,0); a
    // quarter turn about z moves that offset to (0,1,0), and adding the pivot back gives (1,1,0).
    pivoted.appendRotation(90, Vector3D(0, 0, 1), Vector3D(1, 0, 0));
    expectVectorNear(pivoted.transformVector(Vector3D(2, 0, 0)), Vector3D(1, 1, 0, 1));
}

TEST(Matrix3D, AppendActsAfterAndPrependActsBefore) {
    Matrix3D appended;
    appended.appendScale(2, 2, 2);
    appended.appendTranslation(10, 0, 0);
    // Scale, then the appended translation: 1·2 + 10 = 12.
    expectVectorNear(appended.transformVector(Vector3D(1, 0, 0)), Vector3D(12, 0, 0, 1));

    Matrix3D prepended;
    prepended.appendScale(2, 2, 2);
    prepended.prependTranslation(10, 0, 0);
    // The prepended translation acts first: (1 + 10)·2 = 22.
    expectVectorNear(prepended.transformVector(Vector3D(1, 0, 0)), Vector3D(22, 0, 0, 1));

    Matrix3D scaledFirst;
    scaledFirst.appendTranslation(10, 0, 0);
    scaledFirst.prependScale(3, 1, 1);
    // The prepended scale acts before the translation: 1·3 + 10 = 13.
    expectVectorNear(scaledFirst.transformVector(Vector3D(1, 0, 0)), Vector3D(13, 0, 0, 1));

    // The prepend forms equal prepending the matrix the append form builds from the identity.
    const Matrix3D base = sampleMatrix();
    Matrix3D rotation;
    rotation.appendRotation(40, Vector3D(0, 1, 1), Vector3D(1, 2, 3));
    // prepend(rotation) and prependRotation with the same arguments must give the same sixteen
    // entries.
    Matrix3D viaPrepend = base;
    viaPrepend.prepend(rotation);
    Matrix3D viaPrependRotation = base;
    viaPrependRotation.prependRotation(40, Vector3D(0, 1, 1), Vector3D(1, 2, 3));
    expectMatrixNear(viaPrependRotation, viaPrepend);

    Matrix3D affine;
    affine.appendScale(2, 0.5, 3);
    affine.appendTranslation(4, -5, 6);
    Matrix3D viaAppend = affine;
    viaAppend.append(rotation);
    const Vector3D p(1, -2, 3);
    // The appended rotation is applied to the point after the affine part.
    expectVectorNear(viaAppend.transformVector(p), rotation.transformVector(affine.transformVector(p)));

    Matrix3D self = affine;
    // Appending a matrix to itself must read the argument before overwriting it; the result equals
    // applying the affine matrix twice.
    self.append(self);
    expectVectorNear(self.transformVector(p), affine.transformVector(affine.transformVector(p)));
}

TEST(Matrix3D, InvertGivesTheInverseOrKeepsASingularMatrix) {
    const Matrix3D m = sampleMatrix();
    Matrix3D inverse = m;
    ASSERT_TRUE(inverse.invert());
    Matrix3D product = m;
    // m followed by its inverse must give the identity, checked on every raw entry, including the
    // projective bottom row.
    product.append(inverse);
    expectMatrixNear(product, Matrix3D());

    Matrix3D scale;
    scale.appendScale(2, 3, 4);
    // For a diagonal scale, the determinant is the product of the scales: 2·3·4 = 24.
    EXPECT_DOUBLE_EQ(scale.determinant(), 24);

    Matrix3D flat;
    // A zero y scale collapses space onto a plane, so the determinant is 0 and the matrix cannot
    // be inverted.
    flat.appendScale(1, 0, 1);
    flat.appendTranslation(5, 6, 7);
    const Matrix3D before = flat;
    EXPECT_EQ(flat.determinant(), 0);
    EXPECT_FALSE(flat.invert());
    EXPECT_EQ(flat, before) << "a singular matrix stays as it was";
}

TEST(Matrix3D, DeltaTransformIgnoresTheTranslation) {
    Matrix3D m;
    m.appendScale(2, 3, 4);
    m.appendTranslation(100, 100, 100);
    // The delta transform drops the translation and returns w = 0. The full transform ignores the
    // input w of 7 and returns w = 1.
    EXPECT_EQ(m.deltaTransformVector(Vector3D(1, 1, 1, 1)), Vector3D(2, 3, 4, 0));
    EXPECT_EQ(m.transformVector(Vector3D(1, 1, 1, 7)), Vector3D(102, 103, 104, 1)) << "the input w is not read";
}

TEST(Matrix3D, RawDataCopiesHonourIndexTransposeAndBufferSize) {
    const Matrix3D m = sampleMatrix();
    // The buffer is filled with -1 so that any write outside indices 2 to 17 would show.
    std::vector<double> buffer(20, -1.0);
    m.copyRawDataTo(buffer, 2);
    EXPECT_EQ(buffer[0], -1.0);
    EXPECT_EQ(buffer[18], -1.0);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(buffer[2 + i], m.rawData[i]) << "column order at " << i;

    Matrix3D back;
    back.copyRawDataFrom(buffer, 2);
    EXPECT_EQ(back, m);

    std::array<double, 16> rows{};
    // Transposed copies are in row order: rows[1] is row 0, column 1, which sits at rawData[4] in
    // column order.
    m.copyRawDataTo(rows, 0, true);
    EXPECT_EQ(rows[1], m.rawData[4]) << "transposed: row 0, column 1";
    EXPECT_EQ(rows[12], m.rawData[3]) << "transposed: row 3, column 0";
    Matrix3D fromRows;
    fromRows.copyRawDataFrom(rows, 0, true);
    EXPECT_EQ(fromRows, m);

    std::vector<double> shortBuffer(16, 0.0);
    // Index 1 needs 17 entries but the buffer has 16; the RangeError comes before anything is
    // written.
    EXPECT_THROW(m.copyRawDataTo(shortBuffer, 1), platform::RangeError);
    EXPECT_EQ(shortBuffer, std::vector<double>(16, 0.0));
    Matrix3D untouched;
    // Fifteen entries are too few; the matrix keeps its identity.
    EXPECT_THROW(untouched.copyRawDataFrom(std::vector<double>(15, 2.0)), platform::RangeError);
    EXPECT_EQ(untouched, Matrix3D());
}
