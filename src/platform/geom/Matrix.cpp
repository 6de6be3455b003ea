/*
 * Implements the two Matrix operations that need library math. Inversion uses the 2x2 determinant.
 * Rotation builds a rotation matrix and concatenates it after the current mapping.
 */
#include "platform/geom/Matrix.h"

#include <cmath>
#include <limits>

namespace platform {

bool Matrix::invert() noexcept {
    const double determinant = a * d - b * c;
    // The negated test also catches a NaN determinant, which a plain equality test with 0 would
    // let through.
    if (!(std::abs(determinant) > 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        setTo(nan, nan, nan, nan, nan, nan);
        return false;
    }
    setTo(d / determinant, -b / determinant, -c / determinant, a / determinant, (c * ty - d * tx) / determinant,
          (b * tx - a * ty) / determinant);
    return true;
}

void Matrix::rotate(double angle) noexcept {
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    concat(Matrix(cosine, sine, -sine, cosine, 0.0, 0.0));
}

}  // namespace platform
