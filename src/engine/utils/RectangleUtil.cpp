#include "engine/utils/RectangleUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/utils/MatrixUtil.h"
#include "platform/geom/Point.h"
#include "platform/util/Error.h"

namespace vovuvuzo::RectangleUtil {

namespace {

// The corners of a rectangle as fractions of its width and height.
constexpr platform::Point kCornerFractions[4] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};

// target / source, or NaN where no finite factor exists (a source side of 0).
double sideFactor(double target, double source) noexcept {
    if (source == 0.0) return std::numeric_limits<double>::quiet_NaN();
    const double factor = target / source;
    return std::isfinite(factor) ? factor : std::numeric_limits<double>::quiet_NaN();
}

// The smaller (or larger) of the factors that exist; 1 when neither does.
double pickFactor(double factorX, double factorY, bool larger) noexcept {
    if (std::isnan(factorX)) return std::isnan(factorY) ? 1.0 : factorY;
    if (std::isnan(factorY)) return factorX;
    return larger ? std::max(factorX, factorY) : std::min(factorX, factorY);
}

double scaleFactor(const platform::Rectangle& rectangle, const platform::Rectangle& into, std::string_view scaleMode,
                   bool pixelPerfect) noexcept {
    if (scaleMode == ScaleMode::NONE) return 1.0;
    const bool noBorder = scaleMode == ScaleMode::NO_BORDER;
    const double factor =
        pickFactor(sideFactor(into.width, rectangle.width), sideFactor(into.height, rectangle.height), noBorder);
    // A factor of 0 (an empty target) shows nothing and needs no rounding.
    return pixelPerfect && factor > 0.0 ? nextSuitableScaleFactor(factor, noBorder) : factor;
}

// The first divisor from about `estimate` on for which `done` holds. The estimate comes from 1/factor
// and may be off by one either way through rounding; `done` is monotonic, so a few steps from just
// below the estimate reach the answer, and the step limit keeps huge divisors (where d + 1 == d)
// from looping.
template <class Done>
double firstDivisor(double estimate, Done done) noexcept {
    double divisor = std::max(1.0, estimate - 2.0);
    for (int step = 0; step < 8 && !done(divisor); ++step) divisor += 1.0;
    return divisor;
}

}  // namespace

platform::Rectangle& intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2,
                               platform::Rectangle& result) noexcept {
    const double left = rect1.x > rect2.x ? rect1.x : rect2.x;
    const double right = rect1.right() < rect2.right() ? rect1.right() : rect2.right();
    const double top = rect1.y > rect2.y ? rect1.y : rect2.y;
    const double bottom = rect1.bottom() < rect2.bottom() ? rect1.bottom() : rect2.bottom();
    if (left > right || top > bottom) {
        result.setEmpty();
    } else {
        result.setTo(left, top, right - left, bottom - top);
    }
    return result;
}

platform::Rectangle intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2) noexcept {
    platform::Rectangle result;
    return intersect(rect1, rect2, result);
}

platform::Rectangle& fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                         std::string_view scaleMode, bool pixelPerfect, platform::Rectangle& result) {
    if (!ScaleMode::isValid(scaleMode)) throw platform::ArgumentError("Invalid scaleMode: " + std::string(scaleMode));
    const double factor = scaleFactor(rectangle, into, scaleMode, pixelPerfect);
    const double width = rectangle.width * factor;
    const double height = rectangle.height * factor;
    result.setTo(into.x + (into.width - width) * 0.5, into.y + (into.height - height) * 0.5, width, height);
    return result;
}

platform::Rectangle fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                        std::string_view scaleMode, bool pixelPerfect) {
    platform::Rectangle result;
    return fit(rectangle, into, scaleMode, pixelPerfect, result);
}

double nextSuitableScaleFactor(double factor, bool up) noexcept {
    if (!(factor > 0.0)) return 1.0;
    if (up) {
        if (factor >= 0.5) return std::ceil(factor);
        return 1.0 / firstDivisor(std::floor(1.0 / factor - 1.0),
                                  [factor](double divisor) { return !(1.0 / (divisor + 1.0) > factor); });
    }
    if (factor >= 1.0) return std::floor(factor);
    return 1.0 / firstDivisor(std::ceil(1.0 / factor), [factor](double divisor) { return !(1.0 / divisor > factor); });
}

void normalize(platform::Rectangle& rect) noexcept {
    if (rect.width < 0.0) {
        rect.width = -rect.width;
        rect.x -= rect.width;
    }
    if (rect.height < 0.0) {
        rect.height = -rect.height;
        rect.y -= rect.height;
    }
}

platform::Rectangle& getBounds(const platform::Rectangle& rect, const platform::Matrix& matrix,
                               platform::Rectangle& result) noexcept {
    const double width = rect.width;
    const double height = rect.height;
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    platform::Point corner;
    for (const platform::Point& fraction : kCornerFractions) {
        MatrixUtil::transformCoords(matrix, fraction.x * width, fraction.y * height, corner);
        if (minX > corner.x) minX = corner.x;
        if (maxX < corner.x) maxX = corner.x;
        if (minY > corner.y) minY = corner.y;
        if (maxY < corner.y) maxY = corner.y;
    }
    result.setTo(minX, minY, maxX - minX, maxY - minY);
    return result;
}

platform::Rectangle getBounds(const platform::Rectangle& rect, const platform::Matrix& matrix) noexcept {
    platform::Rectangle result;
    return getBounds(rect, matrix, result);
}

}  // namespace vovuvuzo::RectangleUtil
