#pragma once

#include <cstdint>

#include "platform/stage/GamepadInput.h"
#include "platform/util/NativeEvent.h"

namespace platform {

// A game controller's input on the native stage: "gamepadButtonDown" and "gamepadButtonUp" for a
// button, "gamepadAxisMove" for an axis moved to a new value (GamepadAxis gives the ranges).
// `controller` tells the controllers apart for as long as each is plugged in.
class NativeGamepadEvent : public NativeEvent {
public:
    static constexpr const char* BUTTON_DOWN = "gamepadButtonDown";
    static constexpr const char* BUTTON_UP = "gamepadButtonUp";
    static constexpr const char* AXIS_MOVE = "gamepadAxisMove";

    NativeGamepadEvent(std::int32_t controller, GamepadButton button, bool down)
        : NativeEvent(down ? BUTTON_DOWN : BUTTON_UP), mController(controller), mButton(button) {}
    NativeGamepadEvent(std::int32_t controller, GamepadAxis axis, double value)
        : NativeEvent(AXIS_MOVE), mController(controller), mAxis(axis), mValue(value) {}

    std::int32_t controller() const noexcept { return mController; }
    // The button of a button event.
    GamepadButton button() const noexcept { return mButton; }
    // The axis and its new value, of an axis event.
    GamepadAxis axis() const noexcept { return mAxis; }
    double value() const noexcept { return mValue; }

private:
    std::int32_t mController;
    GamepadButton mButton = GamepadButton::South;
    GamepadAxis mAxis = GamepadAxis::LeftX;
    double mValue = 0.0;
};

}  // namespace platform
