// Which services run against the stand-ins on each device profile, as start-up configures them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/app/Constants.h"
#include "config/app/ConstantsGame.h"
#include "diagnostics/log/yxlog.h"
#include "extensions/admob/VornAdmob.h"
#include "extensions/rating/IOSFunction.h"
#include "platform/display/TextField.h"
#include "platform/system/DeviceProfile.h"
#include "services/ads/AdManager.h"
#include "services/gamecenter/GCManager.h"
#include "services/rating/IOSFunctionManager.h"
#include "support/StandInScreen.h"

namespace {

using config::ConstantsGame;

// Applies the named profile, then re-derives ConstantsGame from its full-screen size, so isIOS
// matches the profile before any service reads it.
void configureFor(const std::string& device) {
    const platform::DeviceProfile profile = platform::DeviceProfile::named(device);
    profile.apply();
    ConstantsGame::init(profile.fullScreenWidth, profile.fullScreenHeight);
}

TEST(ServicesByDevice, IOSDevicesRunAdsRatingAndLeaderboardWhileTheDesktopTurnsThemOff) {
    extensions::VornAdmob::registerExtension();
    extensions::IOSFunction::registerExtension();
    // Each profile initialises the three services the way start-up does and resets them
    // afterwards. Ads and rating are active only on iphone and ipad, and GCManager logs not
    // supported on desktop.
    for (const auto& [device, onIOS] : {std::pair{"iphone", true}, {"ipad", true}, {"desktop", false}}) {
        const testsupport::StandInScreen screen(device);
        const auto logField = std::make_shared<platform::TextField>();
        diagnostics::setYxlogField(logField);
        configureFor(device);
        services::AdManager::init(config::Constants::bannerID(), config::Constants::interstitialID(), ConstantsGame::isIOS);
        services::IOSFunctionManager::init(ConstantsGame::isIOS, config::Constants::APP_URL());
        services::GCManager::init();

        EXPECT_EQ(services::AdManager::getInstance().active(), onIOS) << device;
        EXPECT_EQ(services::IOSFunctionManager::getInstance().active(), onIOS) << device;
        EXPECT_EQ(logField->text().find("[GCManager]not supported") == std::string::npos, onIOS) << device;

        services::AdManager::reset();
        services::IOSFunctionManager::reset();
        services::GCManager::reset();
        diagnostics::setYxlogField(nullptr);
    }
    // Leaves the iphone profile in place, so later tests in the process do not inherit the desktop
    // one.
    configureFor("iphone");
}

}  // namespace
