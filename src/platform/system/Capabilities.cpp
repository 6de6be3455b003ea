#include "platform/system/Capabilities.h"

#include <utility>

#include "platform/util/Error.h"

namespace platform {

namespace {
std::string& currentVersion() {
    static std::string version(Capabilities::IOS_VERSION);
    return version;
}
}  // namespace

const std::string& Capabilities::version() { return currentVersion(); }

void Capabilities::setDeviceProfile(std::string_view profile) {
    if (profile == "iphone" || profile == "ipad") {
        currentVersion() = IOS_VERSION;
    } else if (profile == "desktop") {
        currentVersion() = LINUX_VERSION;
    } else {
        throw ArgumentError("Unknown device profile \"" + std::string(profile) + "\"");
    }
}

void Capabilities::setVersion(std::string version) { currentVersion() = std::move(version); }

}  // namespace platform
