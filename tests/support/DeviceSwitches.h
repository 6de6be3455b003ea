#pragma once

#include <string>

#include "engine/core/Vovuvuzo.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"

namespace testsupport {

// Header-only: the support library does not link the engine.
//
// Switches the platform's device profile and the engine's class switches for one test; restores
// an iPhone, the "gesture" input mode and lost-context handling afterwards. Made before any engine.
class DeviceSwitches {
public:
    explicit DeviceSwitches(const std::string& device = "iphone", bool multitouch = false,
                            bool handleLostContext = true) {
        platform::DeviceProfile::named(device).apply();
        vovuvuzo::Vovuvuzo::setMultitouchEnabled(multitouch);
        vovuvuzo::Vovuvuzo::setHandleLostContext(handleLostContext);
    }
    ~DeviceSwitches() {
        platform::DeviceProfile::named("iphone").apply();
        platform::Multitouch::setInputMode(platform::MultitouchInputMode::GESTURE);
        vovuvuzo::Vovuvuzo::setHandleLostContext(true);
    }
    DeviceSwitches(const DeviceSwitches&) = delete;
    DeviceSwitches& operator=(const DeviceSwitches&) = delete;
};

}  // namespace testsupport
