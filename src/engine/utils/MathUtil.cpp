/*
 * Intersects a 3D line with the plane z = 0 and wraps angles into −π..π.
 */
#include "engine/utils/MathUtil.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace vovuvuzo::MathUtil {

platform::Point& intersectLineWithXYPlane(const platform::Vector3D& a, const platform::Vector3D& b,
                                          platform::Point& result) noexcept {
    if (a.z == b.z) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        result.setTo(nan, nan);
        return result;
    }
    // lambda is how far from a towards b z reaches 0: a.z = 2 and b.z = −2 give 0.5, the midpoint.
    const double lambda = -a.z / (b.z - a.z);
    result.setTo(a.x + lambda * (b.x - a.x), a.y + lambda * (b.y - a.y));
    return result;
}

platform::Point intersectLineWithXYPlane(const platform::Vector3D& a, const platform::Vector3D& b) noexcept {
    platform::Point result;
    return intersectLineWithXYPlane(a, b, result);
}

double normalizeAngle(double angle) noexcept {
    // The remainder of an angle below a full turn is the angle itself.
    if (!(std::fabs(angle) < TWO_PI)) angle = std::fmod(angle, TWO_PI);
    // After fmod the angle is within one turn of 0, so one add or subtract of 2π is enough: 4
    // becomes 4 − 2π ≈ −2.28.
    if (angle < -std::numbers::pi) angle += TWO_PI;
    if (angle > std::numbers::pi) angle -= TWO_PI;
    return angle;
}

}  // namespace vovuvuzo::MathUtil
