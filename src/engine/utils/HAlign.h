#pragma once

#include <string_view>

// Horizontal alignment names.
namespace vovuvuzo::HAlign {

inline constexpr std::string_view LEFT = "left";
inline constexpr std::string_view CENTER = "center";
inline constexpr std::string_view RIGHT = "right";

// True exactly for one of the three names (case-sensitive).
constexpr bool isValid(std::string_view align) noexcept { return align == LEFT || align == CENTER || align == RIGHT; }

}  // namespace vovuvuzo::HAlign
