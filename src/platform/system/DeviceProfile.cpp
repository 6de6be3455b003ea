/*
 * Builds the three known device profiles by name and pushes a profile's runtime, cursor and touch
 * settings into Capabilities, Mouse and Multitouch.
 */
#include "platform/system/DeviceProfile.h"

#include "platform/system/Capabilities.h"
#include "platform/system/Mouse.h"
#include "platform/system/Multitouch.h"
#include "platform/util/Error.h"

namespace platform {

DeviceProfile DeviceProfile::named(std::string_view name) {
    if (name == "iphone") return DeviceProfile{"iphone", 750, 1334, false, true, 5};
    if (name == "ipad") return DeviceProfile{"ipad", 1536, 2048, false, true, 11};
    // The desktop keeps the iPhone's screen size but has a cursor and no touch points.
    if (name == "desktop") return DeviceProfile{"desktop", 750, 1334, true, false, 0};
    throw ArgumentError("Unknown device profile \"" + std::string(name) + "\"");
}

void DeviceProfile::apply() const {
    Capabilities::setDeviceProfile(name);
    Mouse::setSupportsCursor(supportsCursor);
    Multitouch::setTouchSupport(supportsTouchEvents, maxTouchPoints);
}

}  // namespace platform
