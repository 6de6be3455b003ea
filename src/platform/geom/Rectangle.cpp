/*
 * Computes the overlap and the bounding union of rectangles from their edges.
 */
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace platform {

bool Rectangle::intersects(const Rectangle& other) const noexcept {
    // The comparison is strict: (0,0,10,10) and (10,0,5,5) give 10 < 10, which is false. Touching
    // or empty rectangles therefore never intersect.
    return std::max(x, other.x) < std::min(right(), other.right()) &&
           std::max(y, other.y) < std::min(bottom(), other.bottom());
}

Rectangle Rectangle::intersection(const Rectangle& other) const noexcept {
    if (!intersects(other)) return Rectangle();
    const double left = std::max(x, other.x);
    const double top = std::max(y, other.y);
    // For (0,0,10,10) and (5,5,10,10), left and top are 5 and the size is 10 − 5, giving
    // (5,5,5,5).
    return Rectangle(left, top, std::min(right(), other.right()) - left, std::min(bottom(), other.bottom()) - top);
}

Rectangle Rectangle::unionWith(const Rectangle& other) const noexcept {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    // For the same pair the result is (0,0,15,15).
    return Rectangle(left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top);
}

}  // namespace platform
