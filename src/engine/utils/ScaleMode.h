#pragma once

#include <string_view>

// How RectangleUtil::fit scales a rectangle into another.
namespace vovuvuzo::ScaleMode {

// Keep the original size.
inline constexpr std::string_view NONE = "none";
// Fill the target completely; parts of the rectangle may lie outside it.
inline constexpr std::string_view NO_BORDER = "noBorder";
// Show the whole rectangle inside the target; borders may remain.
inline constexpr std::string_view SHOW_ALL = "showAll";

// True exactly for one of the three names (case-sensitive).
constexpr bool isValid(std::string_view mode) noexcept { return mode == NONE || mode == NO_BORDER || mode == SHOW_ALL; }

}  // namespace vovuvuzo::ScaleMode
