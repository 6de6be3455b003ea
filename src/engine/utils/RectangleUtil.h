#pragma once

#include <string_view>

#include "engine/utils/ScaleMode.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

// Rectangle intersection, fitting one rectangle into another by a scale mode, and bounds under a
// matrix. Each operation that computes a rectangle comes twice: with a result object, which is
// overwritten and returned (it may be one of the arguments), and without, returning a new one.
namespace vovuvuzo::RectangleUtil {

// The overlap of the two rectangles. Rectangles that only touch give a rectangle of width (or
// height) 0 on the shared edge; disjoint ones give the empty rectangle (0, 0, 0, 0).
platform::Rectangle& intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2,
                               platform::Rectangle& result) noexcept;
platform::Rectangle intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2) noexcept;

// `rectangle`'s size scaled by the mode ("showAll": as large as fits, "noBorder": as small as
// covers, "none": unscaled) and centred in `into`; the rectangle's own position plays no part.
// With `pixelPerfect` the factor is rounded to a whole number or a fraction 1/n (down for
// "showAll", up for "noBorder"). A side of length 0 in `rectangle` takes no part in choosing the
// factor (no factor fits it); when neither side can, the factor is 1. An empty target gives a
// zero-size rectangle at its centre. An unknown mode raises ArgumentError "Invalid scaleMode: "
// followed by the mode.
platform::Rectangle& fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                         std::string_view scaleMode, bool pixelPerfect, platform::Rectangle& result);
platform::Rectangle fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                        std::string_view scaleMode = ScaleMode::SHOW_ALL, bool pixelPerfect = false);

// The nearest pixel-perfect factor (a whole number or 1/n) above (`up`) or below the factor, as
// `fit` uses it: up, factors from 0.5 round up to a whole number, smaller ones to the smallest 1/n
// whose successor 1/(n + 1) is not above the factor; down, factors from 1 round down to a whole
// number, smaller ones to the largest 1/n not above the factor. NaN, 0 and negative factors give 1.
double nextSuitableScaleFactor(double factor, bool up) noexcept;

// Makes a negative width or height positive, moving x (or y) so the rectangle covers the same area.
void normalize(platform::Rectangle& rect) noexcept;

// The axis-aligned bounds of the corners (0, 0), (width, 0), (0, height), (width, height) mapped
// through the matrix; only the rectangle's size enters, not its position.
platform::Rectangle& getBounds(const platform::Rectangle& rect, const platform::Matrix& matrix,
                               platform::Rectangle& result) noexcept;
platform::Rectangle getBounds(const platform::Rectangle& rect, const platform::Matrix& matrix) noexcept;

}  // namespace vovuvuzo::RectangleUtil
