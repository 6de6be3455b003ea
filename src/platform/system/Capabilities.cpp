/*
 * Keeps the reported version, manufacturer and debugger flag in one static record, which starts
 * with the iOS texts and which device profiles and tests overwrite. It also turns the POSIX locale
 * variables into language tags and builds the URL-encoded server string from the record, uname and
 * playerType.
 */
#include "platform/system/Capabilities.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <utility>

#include "platform/net/URIEncoding.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

struct RuntimeReport {
    std::string version{Capabilities::IOS_VERSION};
    std::string manufacturer{Capabilities::IOS_MANUFACTURER};
    bool isDebugger = false;
};

RuntimeReport& report() {
    // A function-local static is built on first use, so the iOS defaults hold before any setter
    // runs.
    static RuntimeReport current;
    return current;
}

// "zh_CN.UTF-8@latin" gives "zh-CN"; "C" and "POSIX" give an empty tag.
std::string languageTag(std::string_view locale) {
    // Cutting at the first '.' or '@' drops both the encoding and the modifier: "de_DE@euro" gives
    // "de-DE".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    std::string tag(locale);
    for (char& character : tag) {
        if (character == '_') character = '-';
    }
    return tag;
}

std::vector<std::string> tagsOf(std::string_view list) {
    std::vector<std::string> tags;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        std::string tag = languageTag(list.substr(0, colon));
        if (!tag.empty()) tags.push_back(std::move(tag));
        // A doubled colon leaves an empty piece, which languageTag turns into an empty tag that
        // the loop drops: "fr::de:" gives {"fr", "de"}.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return tags;
}

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so the search moves on to the next variable.
    return value && *value ? value : nullptr;
}

}  // namespace

const std::string& Capabilities::version() { return report().version; }

const std::string& Capabilities::manufacturer() { return report().manufacturer; }

bool Capabilities::isDebugger() noexcept { return report().isDebugger; }

void Capabilities::setIsDebugger(bool value) noexcept { report().isDebugger = value; }

std::vector<std::string> Capabilities::languages() {
    if (const char* list = nonEmptyVariable("LANGUAGE")) {
        std::vector<std::string> tags = tagsOf(list);
        // A LANGUAGE naming only C or POSIX yields no tags and falls through to the locale
        // variables.
        if (!tags.empty()) return tags;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* locale = nonEmptyVariable(name)) {
            std::string tag = languageTag(locale);
            // The first variable that is set decides alone: LC_ALL=C gives no languages even when
            // LANG names one.
            if (tag.empty()) return {};
            return {std::move(tag)};
        }
    }
    return {};
}

void Capabilities::setDeviceProfile(std::string_view profile) {
    if (profile == "iphone" || profile == "ipad") {
        report().version = IOS_VERSION;
        report().manufacturer = IOS_MANUFACTURER;
    } else if (profile == "desktop") {
        report().version = LINUX_VERSION;
        report().manufacturer = LINUX_MANUFACTURER;
    } else {
        throw ArgumentError("Unknown device profile \"" + std::string(profile) + "\"");
    }
}

void Capabilities::setVersion(std::string version) { report().version = std::move(version); }

std::string Capabilities::serverString() {
    utsname system{};
    // When uname fails, OS and ARCH report "unknown" and the string is still built.
    const bool known = uname(&system) == 0;
    const std::string operatingSystem = known ? std::string(system.sysname) + " " + system.release : "unknown";
    const std::string machine = known ? system.machine : "unknown";
    return "V=" + encodeURIComponent(version()) + "&M=" + encodeURIComponent(manufacturer()) +
           "&OS=" + encodeURIComponent(operatingSystem) +
           "&ARCH=" + encodeURIComponent(machine) + "&PT=" + encodeURIComponent(playerType());
}

}  // namespace platform
