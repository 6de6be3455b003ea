#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the runtime reports about itself. Main thread only.
class Capabilities {
public:
    // The version texts of the runtimes the device profiles stand for.
    static constexpr std::string_view IOS_VERSION = "IOS 17,0,0,0";
    static constexpr std::string_view LINUX_VERSION = "LNX 17,0,0,0";

    Capabilities() = delete;

    // The runtime's platform and version: three letters, a space, then the version numbers
    // separated by commas ("IOS 17,0,0,0"). IOS_VERSION until a device profile selects another.
    static const std::string& version();
    // The kind of runtime the application runs in: "Desktop" for an installed application, on
    // every device profile.
    static constexpr std::string_view playerType() noexcept { return "Desktop"; }

    // Reports the runtime of a device profile: "iphone" and "ipad" run on iOS, "desktop" on
    // Linux. Any other name raises ArgumentError and changes nothing.
    static void setDeviceProfile(std::string_view profile);
    // Reports exactly this version text (tests).
    static void setVersion(std::string version);
};

}  // namespace platform
