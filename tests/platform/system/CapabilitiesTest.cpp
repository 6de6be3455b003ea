#include <gtest/gtest.h>

#include "platform/system/Capabilities.h"
#include "platform/util/Error.h"

using platform::Capabilities;

TEST(Capabilities, DeviceProfilesSelectTheReportedRuntime) {
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0") << "the game's target until a profile is chosen";
    Capabilities::setDeviceProfile("desktop");
    EXPECT_EQ(Capabilities::version(), "LNX 17,0,0,0");
    Capabilities::setDeviceProfile("ipad");
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0");
    Capabilities::setDeviceProfile("desktop");
    Capabilities::setDeviceProfile("iphone");
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0");

    EXPECT_THROW(Capabilities::setDeviceProfile("android"), platform::ArgumentError);
    EXPECT_EQ(Capabilities::version(), "IOS 17,0,0,0") << "an unknown profile changes nothing";
}
