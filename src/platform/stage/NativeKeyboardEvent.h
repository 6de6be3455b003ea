#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// A key on the native stage: "keyDown" (again while the key repeats) and "keyUp". keyCode is the
// runtime's code of the key (Keyboard), charCode the character it types (0 for none), keyLocation
// one of KeyLocation's values. Cancelable: preventDefault() marks the event; the platform has no
// default action to skip, so the mark is only read back by whoever raised it.
class NativeKeyboardEvent : public NativeEvent {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    struct Key {
        std::uint32_t keyCode = 0;
        std::uint32_t charCode = 0;
        std::uint32_t keyLocation = 0;
        bool ctrlKey = false;
        bool altKey = false;
        bool shiftKey = false;
    };

    NativeKeyboardEvent(std::string type, const Key& key) : NativeEvent(std::move(type), true), mKey(key) {}

    std::uint32_t keyCode() const noexcept { return mKey.keyCode; }
    std::uint32_t charCode() const noexcept { return mKey.charCode; }
    std::uint32_t keyLocation() const noexcept { return mKey.keyLocation; }
    bool ctrlKey() const noexcept { return mKey.ctrlKey; }
    bool altKey() const noexcept { return mKey.altKey; }
    bool shiftKey() const noexcept { return mKey.shiftKey; }

private:
    Key mKey;
};

}  // namespace platform
