/*
 * Rounds a double up to a power of two, stopping at MAX_POWER_OF_TWO.
 */
#include "engine/utils/MathFunctions.h"

namespace vovuvuzo {

namespace {

constexpr double kTolerance = 0.000000001;

bool isPositiveIntPowerOfTwo(double number) noexcept {
    // The test fails for NaN and keeps the int cast within range.
    if (!(number > 0.0 && number <= MAX_POWER_OF_TWO)) return false;
    const auto whole = static_cast<std::int32_t>(number);
    // A power of two has one bit set, so clearing its lowest bit leaves 0.
    return whole == number && (whole & (whole - 1)) == 0;
}

}  // namespace

std::int32_t getNextPowerOfTwo(double number) noexcept {
    if (isPositiveIntPowerOfTwo(number)) return static_cast<std::int32_t>(number);
    std::int32_t result = 1;
    while (result < number - kTolerance && result < MAX_POWER_OF_TWO) result <<= 1;
    return result;
}

}  // namespace vovuvuzo
