#pragma once

#include <cstdint>
#include <numbers>

namespace vovuvuzo {

constexpr double rad2deg(double radians) noexcept { return radians / std::numbers::pi * 180.0; }

constexpr double deg2rad(double degrees) noexcept { return degrees / 180.0 * std::numbers::pi; }

// The largest power of two getNextPowerOfTwo returns: the largest that fits a signed 32-bit int.
inline constexpr std::int32_t MAX_POWER_OF_TWO = 1 << 30;

// The smallest power of two not below `number`, where a number exceeding a power of two by less
// than 1e-9 gives that power. 0, negative numbers and NaN give 1; numbers above 2^30 (and
// infinity) give 2^30, the largest power a signed 32-bit int holds.
std::int32_t getNextPowerOfTwo(double number) noexcept;

}  // namespace vovuvuzo
