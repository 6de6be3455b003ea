#pragma once

#include <cstdint>
#include <string_view>

#include "engine/events/Event.h"

namespace vovuvuzo {

// A key pressed or released, broadcast to the stage's tree. Its data is the key code. A listener
// that calls preventDefault asks for the native key event's default action to be prevented.
class KeyboardEvent : public Event {
public:
    static constexpr std::string_view KEY_UP = "keyUp";
    static constexpr std::string_view KEY_DOWN = "keyDown";

    // Note the order of the modifier arguments: ctrl, alt, shift.
    explicit KeyboardEvent(std::string_view type, std::uint32_t charCode = 0, std::uint32_t keyCode = 0,
                           std::uint32_t keyLocation = 0, bool ctrlKey = false, bool altKey = false,
                           bool shiftKey = false);

    void preventDefault() noexcept { mIsDefaultPrevented = true; }
    bool isDefaultPrevented() const noexcept { return mIsDefaultPrevented; }

    std::uint32_t charCode() const noexcept { return mCharCode; }
    std::uint32_t keyCode() const noexcept { return mKeyCode; }
    std::uint32_t keyLocation() const noexcept { return mKeyLocation; }
    bool altKey() const noexcept { return mAltKey; }
    bool ctrlKey() const noexcept { return mCtrlKey; }
    bool shiftKey() const noexcept { return mShiftKey; }
    std::string_view className() const noexcept override { return "KeyboardEvent"; }

private:
    std::uint32_t mCharCode;
    std::uint32_t mKeyCode;
    std::uint32_t mKeyLocation;
    bool mAltKey;
    bool mCtrlKey;
    bool mShiftKey;
    bool mIsDefaultPrevented = false;
};

}  // namespace vovuvuzo
