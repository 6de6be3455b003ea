#pragma once

namespace platform {

// Comparisons for the depth and stencil tests, by the names Context3D takes.
namespace Context3DCompareMode {

inline constexpr const char* ALWAYS = "always";
inline constexpr const char* EQUAL = "equal";
inline constexpr const char* GREATER = "greater";
inline constexpr const char* GREATER_EQUAL = "greaterEqual";
inline constexpr const char* LESS = "less";
inline constexpr const char* LESS_EQUAL = "lessEqual";
inline constexpr const char* NEVER = "never";
inline constexpr const char* NOT_EQUAL = "notEqual";

}  // namespace Context3DCompareMode

}  // namespace platform
