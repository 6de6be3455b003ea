#pragma once

namespace platform {

// Feature levels a context can be requested for, from the most to the least capable.
namespace Context3DProfile {

inline constexpr const char* STANDARD_EXTENDED = "standardExtended";
inline constexpr const char* STANDARD = "standard";
inline constexpr const char* STANDARD_CONSTRAINED = "standardConstrained";
inline constexpr const char* BASELINE_EXTENDED = "baselineExtended";
inline constexpr const char* BASELINE = "baseline";
inline constexpr const char* BASELINE_CONSTRAINED = "baselineConstrained";

}  // namespace Context3DProfile

}  // namespace platform
