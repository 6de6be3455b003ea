#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device the runtime stands in for: "iphone" (750 x 1334 pixels), "ipad" (1536 x 2048) or
// "desktop" (750 x 1334 in a window, with a mouse cursor). iPhone and iPad have touch screens and
// no cursor, and report an iOS runtime; the desktop has a cursor and reports a Linux runtime.
struct DeviceProfile {
    std::string name;
    int fullScreenWidth = 0;
    int fullScreenHeight = 0;
    bool supportsCursor = false;
    bool supportsTouchEvents = false;
    int maxTouchPoints = 0;

    // ArgumentError for any other name.
    static DeviceProfile named(std::string_view name);

    // Makes the runtime report this device: Capabilities' version, Mouse's cursor support and
    // Multitouch's touch support.
    void apply() const;
};

}  // namespace platform
