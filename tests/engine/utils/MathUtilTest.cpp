/*
 * Tests MathUtil's angle folding, clamping, zero test and line-plane intersection, plus the free
 * angle conversions and getNextPowerOfTwo. Most tests are tables whose rows sit on a boundary.
 * Angles of exactly ±π keep their sign, and NaN and the infinities come back as NaN. Powers of two
 * are capped at MAX_POWER_OF_TWO. GeometryPrinters lets failing Point values print readably.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/utils/MathFunctions.h"
#include "engine/utils/MathUtil.h"
#include "support/GeometryPrinters.h"

namespace mathutiltest {

using namespace vovuvuzo;
using platform::Point;
using platform::Vector3D;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive subnormal, which is still not zero for allZero.
constexpr double kLeast = std::numeric_limits<double>::denorm_min();
}  // namespace

TEST(MathUtil, NormalizeAngleFoldsIntoMinusPiToPi) {
    struct Case {
        double angle;
        double expected;
    };
    const Case cases[] = {
        {3 * kPi / 2, -kPi / 2}, {-7 * kPi / 2, kPi / 2}, {kPi, kPi}, {-kPi, -kPi}, {0, 0}, {1, 1}, {2 * kPi, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(MathUtil::normalizeAngle(c.angle), c.expected, 1e-12) << c.angle;

    // Multiples of 2π this large cannot be removed exactly, so only the range of the result is
    // checked.
    for (double huge : {1e300, -1e300, std::numeric_limits<double>::max()}) {
        const double folded = MathUtil::normalizeAngle(huge);
        EXPECT_TRUE(folded >= -kPi && folded <= kPi) << huge << " gave " << folded;
    }
    // The infinities have no meaningful angle and, like NaN, give NaN.
    for (double bad : {kNaN, kInf, -kInf}) EXPECT_TRUE(std::isnan(MathUtil::normalizeAngle(bad))) << bad;
    EXPECT_EQ(MathUtil::TWO_PI, 2 * kPi);
}

TEST(MathUtil, ClampLimitsAndPassesNaNThrough) {
    EXPECT_EQ(MathUtil::clamp(-1, 0, 10), 0);
    EXPECT_EQ(MathUtil::clamp(11, 0, 10), 10);
    EXPECT_EQ(MathUtil::clamp(5, 0, 10), 5);
    EXPECT_TRUE(std::isnan(MathUtil::clamp(kNaN, 0, 10)));
}

// Zero of either sign is zero; NaN, the infinities and the numbers nearest zero are not.
TEST(MathUtil, AllZeroTellsZerosOfEitherSignFromEveryOtherNumber) {
    const struct {
        double first, second;
        bool zero;
    } cases[] = {
        {0.0, 0.0, true},   {-0.0, 0.0, true},   {0.0, -0.0, true},  {kNaN, 0.0, false},    {0.0, -kNaN, false},
        {kInf, 0.0, false}, {0.0, -kInf, false}, {kLeast, 0.0, false}, {0.0, -1e-300, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MathUtil::allZero(c.first, c.second), c.zero) << c.first << ", " << c.second;
        // The one-argument form applied to each value must agree with the two-argument form.
        EXPECT_EQ(MathUtil::allZero(c.first) && MathUtil::allZero(c.second), c.zero) << c.first << ", " << c.second;
    }
}

TEST(MathUtil, IntersectLineWithXYPlane) {
    Point result(9, 9);
    // The overload taking a result writes into that same Point and returns it. The segment from z
    // = −1 to z = 1 crosses z = 0 halfway, at (1, 2).
    EXPECT_EQ(&MathUtil::intersectLineWithXYPlane(Vector3D(0, 0, -1), Vector3D(2, 4, 1), result), &result);
    EXPECT_EQ(result, Point(1, 2));
    // z goes from 2 to 4, so z = 0 lies at t = −1 along the line, giving (1 − 2, 1 − 4).
    EXPECT_EQ(MathUtil::intersectLineWithXYPlane(Vector3D(1, 1, 2), Vector3D(3, 5, 4)), Point(-1, -3))
        << "the plane may lie outside the segment";

    // Equal z at both ends gives NaN coordinates, even when both lie in the plane, as the next
    // case shows.
    const Point parallel = MathUtil::intersectLineWithXYPlane(Vector3D(0, 0, 5), Vector3D(2, 4, 5));
    EXPECT_TRUE(std::isnan(parallel.x) && std::isnan(parallel.y)) << "a line parallel to the plane meets it nowhere";
    const Point inPlane = MathUtil::intersectLineWithXYPlane(Vector3D(0, 0, 0), Vector3D(2, 4, 0));
    EXPECT_TRUE(std::isnan(inPlane.x) && std::isnan(inPlane.y));
}

TEST(MathFunctions, AngleConversions) {
    EXPECT_DOUBLE_EQ(rad2deg(kPi), 180);
    EXPECT_DOUBLE_EQ(rad2deg(-kPi / 2), -90);
    EXPECT_DOUBLE_EQ(deg2rad(90), kPi / 2);
    EXPECT_DOUBLE_EQ(deg2rad(rad2deg(0.3)), 0.3);
}

TEST(MathFunctions, GetNextPowerOfTwoTable) {
    struct Case {
        double number;
        std::int32_t expected;
    };
    const Case cases[] = {
        {64, 64},         {65, 128},           {64.0000000001, 64},    {0.3, 1},      {1, 1},
        {3, 4},           {0, 1},              {-5, 1},                {kNaN, 1},      {1 << 30, 1 << 30},
        {(1 << 30) - 0.5, 1 << 30}, {(1 << 30) + 1.0, 1 << 30}, {3e9, 1 << 30}, {1e300, 1 << 30}, {kInf, 1 << 30},
    };
    for (const Case& c : cases) EXPECT_EQ(getNextPowerOfTwo(c.number), c.expected) << "number " << c.number;
    EXPECT_EQ(MAX_POWER_OF_TWO, 1 << 30);
}

}  // namespace mathutiltest
