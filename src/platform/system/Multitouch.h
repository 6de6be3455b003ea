#pragma once

#include <string>
#include <string_view>

namespace platform {

// The runtime's Multitouch: the input mode the native stage follows and what the device's touch
// screen supports (set by DeviceProfile::apply; an iPhone until then). Main thread only.
class Multitouch {
public:
    Multitouch() = delete;

    // "gesture" until set.
    static const std::string& inputMode();
    // One of the MultitouchInputMode names; ArgumentError 2008 otherwise.
    static void setInputMode(std::string_view mode);
    static bool supportsTouchEvents();
    static int maxTouchPoints();

    // Device side: what the touch screen supports.
    static void setTouchSupport(bool supportsTouchEvents, int maxTouchPoints);
};

}  // namespace platform
