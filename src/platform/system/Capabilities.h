#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the runtime reports about itself. Main thread only.
class Capabilities {
public:
    // The version texts of the runtimes the device profiles stand for.
    static constexpr std::string_view IOS_VERSION = "IOS 17,0,0,0";
    static constexpr std::string_view LINUX_VERSION = "LNX 17,0,0,0";
    // The makers of those runtimes, as manufacturer() reports them.
    static constexpr std::string_view IOS_MANUFACTURER = "Quartz Meadow iOS";
    static constexpr std::string_view LINUX_MANUFACTURER = "Quartz Meadow Linux";

    Capabilities() = delete;

    // The runtime's platform and version: three letters, a space, then the version numbers
    // separated by commas ("IOS 17,0,0,0"). IOS_VERSION until a device profile selects another.
    static const std::string& version();
    // The runtime's maker and operating system: contains "iOS" on the iPhone and iPad profiles,
    // "Linux" on the desktop. IOS_MANUFACTURER until a device profile selects another.
    static const std::string& manufacturer();
    // The kind of runtime the application runs in: "Desktop" for an installed application, on
    // every device profile.
    static constexpr std::string_view playerType() noexcept { return "Desktop"; }
    // Whether this is a debugger build of the runtime: false unless set (tests).
    static bool isDebugger() noexcept;
    static void setIsDebugger(bool value) noexcept;

    // The user's preferred languages, most preferred first, as language tags ("zh-CN", "en"):
    // the colon-separated list of LANGUAGE, else the first of LC_ALL, LC_MESSAGES and LANG that is
    // set. A locale name loses its encoding and modifier and takes a hyphen for its underscore
    // ("zh_CN.UTF-8" gives "zh-CN"); "C" and "POSIX" name no language. Empty when none is known.
    static std::vector<std::string> languages();

    // Reports the runtime of a device profile: "iphone" and "ipad" run on iOS, "desktop" on
    // Linux. Any other name raises ArgumentError and changes nothing.
    static void setDeviceProfile(std::string_view profile);
    // Reports exactly this version text (tests).
    static void setVersion(std::string version);

    // A URL-encoded description of the runtime and the device, "name=value" pairs joined by "&":
    // V (version), M (manufacturer), OS (the operating system's name and release), ARCH (the
    // machine) and PT (playerType), each value escaped as by encodeURIComponent.
    static std::string serverString();
};

}  // namespace platform
