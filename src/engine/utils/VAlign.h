#pragma once

#include <string_view>

// Vertical alignment names.
namespace vovuvuzo::VAlign {

inline constexpr std::string_view TOP = "top";
inline constexpr std::string_view CENTER = "center";
inline constexpr std::string_view BOTTOM = "bottom";

// True exactly for one of the three names (case-sensitive).
constexpr bool isValid(std::string_view align) noexcept { return align == TOP || align == CENTER || align == BOTTOM; }

}  // namespace vovuvuzo::VAlign
