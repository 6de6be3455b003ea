/*
 * Tests the process-wide Capabilities state: the device profile sets the reported version and
 * manufacturer together, the debugger flag holds what was set, the language list comes from the
 * locale variables, and the server string URL-encodes runtime and device fields. State carries
 * from one test to the next, so the debugger test sets its flag back and the profile test ends on
 * an iOS profile.
 */
#include "platform/system/Capabilities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Error.h"
#include "support/ScopedEnvironment.h"

using platform::Capabilities;
using testsupport::ScopedEnvironment;

TEST(Capabilities, DeviceProfilesSelectTheReportedRuntime) {
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0") << "the game's target until a profile is chosen";
    EXPECT_NE(Capabilities::manufacturer().find("iOS"), std::string::npos);
    Capabilities::setDeviceProfile("desktop");
    EXPECT_EQ(Capabilities::version(), "LNX 17,0,0,0");
    EXPECT_NE(Capabilities::manufacturer().find("Linux"), std::string::npos);
    EXPECT_EQ(Capabilities::manufacturer().find("iOS"), std::string::npos);
    Capabilities::setDeviceProfile("ipad");
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0");
    EXPECT_NE(Capabilities::manufacturer().find("iOS"), std::string::npos);
    Capabilities::setDeviceProfile("desktop");
    Capabilities::setDeviceProfile("iphone");
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0");

    // The refused name throws before any change, so the iphone profile set above still holds; the
    // server string test below takes its iOS manufacturer from it.
    EXPECT_THROW(Capabilities::setDeviceProfile("android"), platform::ArgumentError);
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0") << "an unknown profile changes nothing";
    EXPECT_NE(Capabilities::manufacturer().find("iOS"), std::string::npos);
}

TEST(Capabilities, IsADebuggerOnlyWhenSet) {
    EXPECT_FALSE(Capabilities::isDebugger());
    Capabilities::setIsDebugger(true);
    EXPECT_TRUE(Capabilities::isDebugger());
    Capabilities::setIsDebugger(false);
}

// Null means unset, and ScopedEnvironment restores each variable when the iteration ends. A
// non-empty LANGUAGE wins with its colon-separated list, then LC_ALL, LC_MESSAGES and LANG. The
// codeset and @modifier drop and the underscore becomes a hyphen, so en_US.UTF-8@euro gives en-US,
// while C and POSIX give an empty list.
TEST(Capabilities, LanguagesComeFromTheLocaleVariables) {
    using Languages = std::vector<std::string>;
    const struct {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        Languages expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", {"zh-CN"}},
        {nullptr, nullptr, nullptr, "en_US.UTF-8@euro", {"en-US"}},
        {nullptr, nullptr, "de_DE", "zh_CN.UTF-8", {"de-DE"}},
        {nullptr, "fr_FR.UTF-8", "de_DE", "zh_CN", {"fr-FR"}},
        {"zh_TW:en_GB:en", "fr_FR", nullptr, nullptr, {"zh-TW", "en-GB", "en"}},
        {"", nullptr, nullptr, "ja_JP", {"ja-JP"}},
        {nullptr, nullptr, nullptr, "C.UTF-8", {}},
        {nullptr, "POSIX", nullptr, "zh_CN", {}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const auto& example : cases) {
        const ScopedEnvironment language("LANGUAGE", example.language);
        const ScopedEnvironment all("LC_ALL", example.all);
        const ScopedEnvironment messages("LC_MESSAGES", example.messages);
        const ScopedEnvironment lang("LANG", example.lang);
        EXPECT_EQ(Capabilities::languages(), example.expected)
            << "LANGUAGE=" << (example.language ? example.language : "-") << " LANG="
            << (example.lang ? example.lang : "-");
    }
}

// The version is set first so the head of the string is fixed: a space encodes as %20 and a comma
// as %2C. OS and ARCH vary by machine, so only their presence is checked, plus the escaping of
// every character.
TEST(Capabilities, ServerStringIsAUrlEncodedDescriptionOfRuntimeAndDevice) {
    Capabilities::setVersion("IOS 17,0,0,0");
    const std::string description = Capabilities::serverString();
    EXPECT_TRUE(description.starts_with("V=IOS%2017%2C0%2C0%2C0&M=Quartz%20Meadow%20iOS&OS=")) << description;
    EXPECT_TRUE(description.ends_with("&PT=Desktop")) << description;
    EXPECT_NE(description.find("&ARCH="), std::string::npos) << description;
    for (const char c : description) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-_.!~*'()%=&").find(c) != std::string_view::npos;
        EXPECT_TRUE(plain) << "unescaped '" << c << "' in " << description;
    }
}
