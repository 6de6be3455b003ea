#pragma once

#include "game/app/KeyControls.h"
#include "platform/stage/GamepadInput.h"

namespace game {

// A game controller's inputs the game answers, as KeyControls names the keys: the D-pad's Up and
// Down, or the left stick pushed up or down, stand for the arrows, the south button for the
// screen's main button, the north button for the end panel's leaderboard button, Back or Guide for
// the pause. Start is the pause where a run can be played or is paused (pressed again it resumes
// the run, as every controller's Start does) and the main button elsewhere (PauseOrMainButton).
// The stick takes a direction once pushed past STICK_PRESS of its travel and lets go of it once
// back within STICK_RELEASE: between the two it keeps what it did, so a stick resting near the edge
// does not press again and again.
class PadControls {
public:
    using Control = KeyControls::Control;

    static constexpr double STICK_PRESS = 0.5;
    static constexpr double STICK_RELEASE = 0.25;
    // The input numbers of the left stick's two directions, beside those of the buttons.
    static constexpr int STICK_UP = static_cast<int>(platform::GamepadButton::DPadRight) + 1;
    static constexpr int STICK_DOWN = STICK_UP + 1;

    PadControls() = delete;

    static Control controlOf(platform::GamepadButton button) noexcept;
    // Whether the stick holds a direction after it moved to `travel` along it (0 at rest, 1 at its
    // end), given whether it held the direction before.
    static bool stickHolds(double travel, bool held) noexcept;
};

}  // namespace game
