#pragma once

namespace platform {

// A game controller's buttons, named by where they sit on the common controller layout: the four
// face buttons by compass point (South is the bottom one), the three centre buttons, the sticks
// pressed in, the shoulders and the D-pad's four directions.
enum class GamepadButton {
    South,
    East,
    West,
    North,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
};

// A game controller's axes: each stick's two directions, from -1 (left, up) to 1 (right, down), and
// the two triggers, from 0 (let go) to 1 (pulled fully).
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

}  // namespace platform
