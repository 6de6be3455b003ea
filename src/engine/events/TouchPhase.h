#pragma once

#include <string_view>

// The phases of a touch, compared by their text.
namespace vovuvuzo::TouchPhase {

// The pointer is over the stage without being pressed.
inline constexpr std::string_view HOVER = "hover";
// The finger touched down (or the mouse button was pressed).
inline constexpr std::string_view BEGAN = "began";
// The finger moved while down.
inline constexpr std::string_view MOVED = "moved";
// The finger is down and has had no new input since the last processing pass.
inline constexpr std::string_view STATIONARY = "stationary";
// The finger was lifted, or the touch was cancelled.
inline constexpr std::string_view ENDED = "ended";

}  // namespace vovuvuzo::TouchPhase
