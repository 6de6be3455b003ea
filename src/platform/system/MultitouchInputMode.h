#pragma once

namespace platform {

// The input modes of Multitouch: with "touchPoint" the native stage raises touch events for every
// finger; otherwise only the primary finger arrives, as mouse events.
class MultitouchInputMode {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* GESTURE = "gesture";
    static constexpr const char* TOUCH_POINT = "touchPoint";

    MultitouchInputMode() = delete;
};

}  // namespace platform
