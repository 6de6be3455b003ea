/*
 * Maps controller buttons to the game's controls and decides, with two thresholds, whether the
 * left stick holds a direction.
 */
#include "game/app/PadControls.h"

namespace game {

PadControls::Control PadControls::controlOf(platform::GamepadButton button) noexcept {
    using platform::GamepadButton;
    switch (button) {
        case GamepadButton::DPadUp: return Control::ArrowUp;
        case GamepadButton::DPadDown: return Control::ArrowDown;
        case GamepadButton::South: return Control::MainButton;
        case GamepadButton::North: return Control::Leaderboard;
        case GamepadButton::Start: return Control::PauseOrMainButton;
        case GamepadButton::Back:
        case GamepadButton::Guide: return Control::Pause;
        default: return Control::None;
    }
}

// The threshold depends on the previous state. From rest, 0.4 holds nothing (not above 0.5) and
// 0.6 holds. Once held, 0.3 still holds (above 0.25), and only 0.25 or less lets go.
bool PadControls::stickHolds(double travel, bool held) noexcept {
    return travel > (held ? STICK_RELEASE : STICK_PRESS);
}

}  // namespace game
