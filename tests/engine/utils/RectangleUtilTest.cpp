/*
 * Tests RectangleUtil's intersection, scale-mode fitting, pixel-perfect scale factors,
 * normalisation and transformed bounds. nextSuitableScaleFactor is compared against
 * steppedScaleFactor, a loop written out plainly. That loop is used only for factors where it ends
 * quickly. Separate checks cover tiny factors, where such a loop would run far too long. fit takes
 * the mode as a string and throws platform::ArgumentError for names outside the ScaleMode set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/utils/RectangleUtil.h"
#include "platform/util/Error.h"
#include "support/GeometryPrinters.h"

namespace rectangleutiltest {

using namespace vovuvuzo;
using platform::Matrix;
using platform::Rectangle;

namespace {

void expectRectNear(const Rectangle& actual, const Rectangle& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// The stepping search of pixel-perfect factors, written plainly, for factors where it is quick.
double steppedScaleFactor(double factor, bool up) {
    double divisor = 1.0;
    if (up) {
        // The cutoff is 0.5 going up, so 0.5 itself goes to 1 rather than staying 1/2.
        if (factor >= 0.5) return std::ceil(factor);
        while (1.0 / (divisor + 1.0) > factor) ++divisor;
    } else {
        if (factor >= 1.0) return std::floor(factor);
        while (1.0 / divisor > factor) ++divisor;
    }
    return 1.0 / divisor;
}

}  // namespace

TEST(RectangleUtil, IntersectOverwritesAPrefilledResult) {
    struct Case {
        const char* name;
        Rectangle a;
        Rectangle b;
        Rectangle expected;
    };
    // Rectangles that only touch give a zero width or height at the shared edge. Disjoint ones
    // give all zeros. Each row is also checked with the arguments swapped.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 2, 10, 4}, {5, 2, 5, 4}},
        {"shared vertical edge gives width 0", {0, 0, 10, 10}, {10, 2, 5, 5}, {10, 2, 0, 5}},
        {"shared horizontal edge gives height 0", {0, 0, 10, 10}, {2, 10, 5, 5}, {2, 10, 5, 0}},
        {"disjoint gives the empty rectangle", {0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rectangle result(99, 99, 99, 99);
        EXPECT_EQ(&RectangleUtil::intersect(c.a, c.b, result), &result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(RectangleUtil::intersect(c.b, c.a), c.expected);
    }
    Rectangle inPlace(0, 0, 10, 10);
    // The result may alias an input, so the inputs must be read before it is overwritten.
    RectangleUtil::intersect(inPlace, Rectangle(5, 5, 10, 10), inPlace);
    EXPECT_EQ(inPlace, Rectangle(5, 5, 5, 5)) << "the result may be an argument";
}

TEST(RectangleUtil, FitScalesByModeAndCentres) {
    struct Case {
        const char* name;
        Rectangle rect;
        Rectangle into;
        std::string mode;
        bool pixelPerfect;
        Rectangle expected;
    };
    // Source x and y are ignored. Fitting 100×50 into 300×300: showAll takes min(3, 6) = 3, giving
    // 300×150 centred at y 75. noBorder takes 6, giving 600×300 at x −150. Pixel-perfect showAll
    // turns 0.75 into 0.5, giving 100×50 at (25, 50). A zero-width source scales by 300/50 = 6.
    const Case cases[] = {
        {"showAll", {7, 7, 100, 50}, {0, 0, 300, 300}, "showAll", false, {0, 75, 300, 150}},
        {"noBorder", {7, 7, 100, 50}, {0, 0, 300, 300}, "noBorder", false, {-150, 0, 600, 300}},
        {"none", {7, 7, 100, 50}, {0, 0, 300, 300}, "none", false, {100, 125, 100, 50}},
        {"offset target", {0, 0, 100, 50}, {10, 20, 300, 300}, "showAll", false, {10, 95, 300, 150}},
        {"showAll pixel-perfect rounds 0.75 down to 0.5", {0, 0, 200, 100}, {0, 0, 150, 150}, "showAll", true,
         {25, 50, 100, 50}},
        {"noBorder pixel-perfect rounds 1.5 up to 2", {0, 0, 200, 100}, {0, 0, 150, 150}, "noBorder", true,
         {-125, -25, 400, 200}},
        {"empty target gives a point at its centre", {0, 0, 100, 50}, {10, 10, 0, 0}, "showAll", false,
         {10, 10, 0, 0}},
        {"empty target, pixel-perfect", {0, 0, 100, 50}, {10, 10, 0, 0}, "noBorder", true, {10, 10, 0, 0}},
        {"zero-width source scales by its height", {0, 0, 0, 50}, {0, 0, 300, 300}, "noBorder", false,
         {150, 0, 0, 300}},
        {"zero-size source uses factor 1", {0, 0, 0, 0}, {0, 0, 300, 300}, "showAll", true, {150, 150, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rectangle result(99, 99, 99, 99);
        EXPECT_EQ(&RectangleUtil::fit(c.rect, c.into, c.mode, c.pixelPerfect, result), &result);
        expectRectNear(result, c.expected);
    }
    // Called without a mode or flag, fit matches the non-pixel-perfect showAll row.
    expectRectNear(RectangleUtil::fit(Rectangle(0, 0, 100, 50), Rectangle(0, 0, 300, 300)), Rectangle(0, 75, 300, 150));
}

TEST(RectangleUtil, FitRejectsUnknownModes) {
    // Names are case-sensitive, and the empty string is rejected too.
    for (const char* mode : {"stretch", "ShowAll", ""}) {
        try {
            RectangleUtil::fit(Rectangle(0, 0, 1, 1), Rectangle(0, 0, 2, 2), mode);
            // Reached only if fit returned instead of throwing.
            ADD_FAILURE() << "no error for mode '" << mode << "'";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.message(), std::string("Invalid scaleMode: ") + mode);
        }
    }
}

TEST(RectangleUtil, NextSuitableScaleFactorTable) {
    struct Case {
        double factor;
        bool up;
        double expected;
    };
    // NaN, zero and negative factors all give 1. Exact reciprocals such as 0.25 are kept in both
    // directions.
    const Case cases[] = {
        {0.4, true, 0.5},        {0.4, false, 1.0 / 3},  {2.3, true, 3},       {2.3, false, 2},
        {0.75, false, 0.5},      {1.5, true, 2},         {0.5, true, 1},       {1, false, 1},
        {0.26, true, 1.0 / 3},   {0.26, false, 0.25},    {0.25, false, 0.25},  {std::nan(""), true, 1},
        {std::nan(""), false, 1},         {0, true, 1},           {0, false, 1},        {-1, true, 1},
        {-1, false, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RectangleUtil::nextSuitableScaleFactor(c.factor, c.up), c.expected)
            << "factor " << c.factor << (c.up ? " up" : " down");
    }
}

TEST(RectangleUtil, NextSuitableScaleFactorMatchesTheSteppedSearchAndEndsForTinyFactors) {
    // A geometric sweep in 1.3% steps, compared for exact equality, so any rounding difference
    // from the reference fails.
    for (double factor = 0.0001; factor < 3.0; factor *= 1.013) {
        for (bool up : {true, false}) {
            ASSERT_EQ(RectangleUtil::nextSuitableScaleFactor(factor, up), steppedScaleFactor(factor, up))
                << "factor " << factor << (up ? " up" : " down");
        }
    }
    for (double factor : {1.0 / 3, 1.0 / 7, 1.0 / 1000}) {
        EXPECT_EQ(RectangleUtil::nextSuitableScaleFactor(factor, true), steppedScaleFactor(factor, true));
        EXPECT_EQ(RectangleUtil::nextSuitableScaleFactor(factor, false), steppedScaleFactor(factor, false));
    }
    // Tiny factors, down to the smallest subnormal, where a stepping loop would not end in
    // practice. The result only needs to be finite, non-negative and at most twice the input.
    for (double tiny : {1e-12, 1e-300, 4.9e-324}) {
        for (bool up : {true, false}) {
            const double result = RectangleUtil::nextSuitableScaleFactor(tiny, up);
            EXPECT_TRUE(std::isfinite(result) && result >= 0 && result <= 2 * tiny)
                << "factor " << tiny << " gave " << result;
        }
    }
}

TEST(RectangleUtil, NormalizeFlipsNegativeSizes) {
    // A negative size moves the origin back by it: x becomes 10 − 4 = 6 and y becomes 10 − 6 = 4.
    Rectangle r(10, 10, -4, -6);
    RectangleUtil::normalize(r);
    EXPECT_EQ(r, Rectangle(6, 4, 4, 6));
    Rectangle positive(1, 2, 3, 4);
    RectangleUtil::normalize(positive);
    EXPECT_EQ(positive, Rectangle(1, 2, 3, 4));
}

TEST(RectangleUtil, GetBoundsUsesOnlyTheSize) {
    Rectangle result(99, 99, 99, 99);
    // The source's x and y of 5 are dropped, and only the 10×20 size is mapped.
    EXPECT_EQ(&RectangleUtil::getBounds(Rectangle(5, 5, 10, 20), Matrix(), result), &result);
    EXPECT_EQ(result, Rectangle(0, 0, 10, 20));

    Matrix rotated;
    rotated.rotate(std::numbers::pi / 2);
    rotated.translate(100, 0);
    // A quarter turn maps the 10×20 corners to x in [−20, 0] and y in [0, 10]. Shifting by 100
    // then gives x from 80 to 100.
    expectRectNear(RectangleUtil::getBounds(Rectangle(0, 0, 10, 20), rotated), Rectangle(80, 0, 20, 10));
}

}  // namespace rectangleutiltest
