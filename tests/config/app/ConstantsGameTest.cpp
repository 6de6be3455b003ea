/*
 * Checks config::ConstantsGame and config::Constants: the device type and rectangles from init,
 * the Chinese-locale flag and location from the first listed language, the platform flags from the
 * device profile and debugger, which switches each profile function writes, and where identifiers
 * come from. The switches are global, so the fixture snapshots them when it is built and writes
 * them back in TearDown, while scoped environment objects fix the locale variables.
 */
#include "config/app/ConstantsGame.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "config/app/Constants.h"
#include "config/app/DeviceTypeVO.h"
#include "platform/system/Capabilities.h"
#include "platform/system/Settings.h"
#include "support/DeviceSwitches.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"

namespace {

using config::ConstantsGame;
using platform::Rectangle;
using testsupport::ScopedEnvironment;

// Every switch a profile may set, to compare before and after.
auto switches() {
    // The tuple holds copies, so a saved tuple stays fixed while the switches change.
    return std::make_tuple(ConstantsGame::isTestMode, ConstantsGame::isShowlog, ConstantsGame::TEST_NO_SAVE,
                           ConstantsGame::TEST_SOUND_MUTE, ConstantsGame::TEST_START_PART,
                           ConstantsGame::TEST_START_SCORE, ConstantsGame::TEST_IMMUNE_TO_SCORE,
                           ConstantsGame::TEST_LOCATION_EN, ConstantsGame::TEST_SKIP_FIGHT,
                           ConstantsGame::isConnectLocal);
}

// std::tie assigns the values back element by element, in the same order as switches().
void setSwitches(const decltype(switches())& values) {
    std::tie(ConstantsGame::isTestMode, ConstantsGame::isShowlog, ConstantsGame::TEST_NO_SAVE,
             ConstantsGame::TEST_SOUND_MUTE, ConstantsGame::TEST_START_PART, ConstantsGame::TEST_START_SCORE,
             ConstantsGame::TEST_IMMUNE_TO_SCORE, ConstantsGame::TEST_LOCATION_EN, ConstantsGame::TEST_SKIP_FIGHT,
             ConstantsGame::isConnectLocal) = values;
}

// Restores every switch and the locale variables after each test; the locale is English unless a
// test names another.
class ConstantsGameTest : public ::testing::Test {
protected:
    void TearDown() override { setSwitches(mSaved); }

    // This is set up when the fixture is built, before the test body runs, so TearDown restores
    // the values the test started with.
    decltype(switches()) mSaved = switches();
    // LANGUAGE, LC_ALL and LC_MESSAGES are unset and LANG is fixed, so the host's own locale
    // cannot reach init.
    ScopedEnvironment mLanguage{"LANGUAGE", nullptr};
    ScopedEnvironment mAll{"LC_ALL", nullptr};
    ScopedEnvironment mMessages{"LC_MESSAGES", nullptr};
    ScopedEnvironment mLang{"LANG", "en_US.UTF-8"};
};

void expectRectangle(const std::optional<Rectangle>& actual, const Rectangle& expected, const char* what) {
    // ASSERT_TRUE returns only from this helper, so a missing rectangle skips its field checks
    // while the test goes on.
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_EQ(actual->x, expected.x) << what;
    EXPECT_EQ(actual->y, expected.y) << what;
    EXPECT_EQ(actual->width, expected.width) << what;
    EXPECT_EQ(actual->height, expected.height) << what;
}

TEST_F(ConstantsGameTest, InitDescribesTheDeviceAndItsRectangles) {
    // Each init call works out the device again from the viewport it is given, so one test can try
    // two devices.
    ConstantsGame::init(750, 1334);
    EXPECT_EQ(ConstantsGame::deviceVO->deviceType, config::DeviceTypeVO::IPHONE6);
    EXPECT_FALSE(ConstantsGame::isIPAD);
    expectRectangle(ConstantsGame::VIEW_PORT, Rectangle(0, 0, 750, 1334), "viewport");
    // The phone stage is the viewport at half size: 750 x 1334 becomes 375 x 667.
    expectRectangle(ConstantsGame::STAGE_RECT, Rectangle(0, 0, 375, 667), "phone stage");
    expectRectangle(ConstantsGame::PLAY_RECT, Rectangle(0, 118, 375, 350), "phone band");

    ConstantsGame::init(2048, 1536);
    EXPECT_EQ(ConstantsGame::deviceVO->deviceType, config::DeviceTypeVO::IPAD3);
    EXPECT_TRUE(ConstantsGame::isIPAD);
    expectRectangle(ConstantsGame::VIEW_PORT, Rectangle(0, 0, 2048, 1536), "viewport");
    // The iPad stage widens the 375-wide phone area by 63 on each side, 375 + 2 × 63 = 501,
    // keeping it centred. The height, and the band's y of 118 and height of 350, stay as on the
    // phone.
    expectRectangle(ConstantsGame::STAGE_RECT, Rectangle(-63, 0, 501, 667), "iPad stage");
    expectRectangle(ConstantsGame::PLAY_RECT, Rectangle(-63, 118, 501, 350), "iPad band");
}

TEST_F(ConstantsGameTest, TheChineseLocaleFollowsTheFirstLanguage) {
    const struct {
        const char* languages;
        bool locationEnglish;
        bool isCN;
        const char* location;
    } cases[] = {
        {"zh_Hans", false, true, "zh-hans"},  {"zh_Hans", true, false, "zh-hans"},
        {"en_CN:fr", false, true, "en-cn"},   {"en_CN", true, false, "en-cn"},
        {"en_US:zh_CN", false, false, "en-us"}, {"en_US", true, false, "en-us"},
        {nullptr, false, false, "en"},         {nullptr, true, false, "en"},
    };
    // "en_US:zh_CN" shows that only the first entry counts. Forcing English clears isCN but leaves
    // the location as it was read.
    for (const auto& example : cases) {
        const ScopedEnvironment language("LANGUAGE", example.languages);
        // This also unsets the fixture's LANG, so only LANGUAGE decides; with neither set, the
        // location falls back to en.
        const ScopedEnvironment lang("LANG", nullptr);
        ConstantsGame::TEST_LOCATION_EN = example.locationEnglish;
        ConstantsGame::init(750, 1334);
        // Placed after init, the trace labels the expectations that follow with the case.
        SCOPED_TRACE(testing::Message() << (example.languages ? example.languages : "no language")
                                        << (example.locationEnglish ? ", forced English" : ""));
        EXPECT_EQ(ConstantsGame::isCN, example.isCN);
        EXPECT_EQ(ConstantsGame::location, example.location) << "an empty list reads as \"en\"";
    }
}

TEST_F(ConstantsGameTest, ThePlatformFollowsTheDeviceProfile) {
    for (const auto& [profile, isIOS] : {std::pair{"iphone", true}, {"ipad", true}, {"desktop", false}}) {
        // A new device object is built on each pass, so each profile is in place for its own init.
        const testsupport::DeviceSwitches device(profile);
        ConstantsGame::init(750, 1334);
        EXPECT_EQ(ConstantsGame::isIOS, isIOS) << profile;
    }
    ConstantsGame::init(750, 1334);
    EXPECT_TRUE(ConstantsGame::isIOS) << "the default profile is the iPhone";
    EXPECT_FALSE(ConstantsGame::isDesktop);
    platform::Capabilities::setIsDebugger(true);
    ConstantsGame::init(750, 1334);
    // The flag is cleared right after init so it does not outlast this test, even if the
    // expectation below fails.
    platform::Capabilities::setIsDebugger(false);
    EXPECT_TRUE(ConstantsGame::isDesktop) << "a debugger runtime";
}

TEST_F(ConstantsGameTest, EachProfileSetsOnlyItsSwitches) {
    using Switches = decltype(switches());
    // Each profile runs from two markings, all off and all on, so that every switch it sets
    // changes in one of them and every switch it leaves keeps both markings.
    const Switches off{false, false, false, false, -7, -7, -7, false, false, false};
    const Switches on{true, true, true, true, 7, 7, 7, true, true, true};
    // From on, production writes only isTestMode and isShowlog, both to false. Test usage writes
    // isTestMode, TEST_NO_SAVE, TEST_SOUND_MUTE and the numbers 10, 100 and 1000, but leaves
    // isShowlog alone, as the off and on rows show.
    const struct {
        const char* name;
        void (*apply)();
        // This is a reference to off or on, so the failure message can tell the two markings apart
        // by address.
        const Switches& from;
        Switches expected;
    } cases[] = {
        {"production", &ConstantsGame::init_profile_production, off, {false, false, false, false, -7, -7, -7, false, false, false}},
        {"production", &ConstantsGame::init_profile_production, on, {false, false, true, true, 7, 7, 7, true, true, true}},
        {"development", &ConstantsGame::init_profile_development, off, {true, true, false, false, 10, 100, -7, false, false, false}},
        {"development", &ConstantsGame::init_profile_development, on, {true, true, true, true, 10, 100, 7, true, true, true}},
        {"test usage", &ConstantsGame::init_profile_test_usage, off, {true, false, true, true, 10, 100, 1000, false, false, false}},
        {"test usage", &ConstantsGame::init_profile_test_usage, on, {true, true, true, true, 10, 100, 1000, true, true, true}},
    };
    for (const auto& profile : cases) {
        // Each case starts from its own marking, so it never inherits what the previous profile
        // wrote.
        setSwitches(profile.from);
        profile.apply();
        EXPECT_EQ(switches(), profile.expected) << profile.name << (&profile.from == &on ? " from on" : " from off");
    }
}

TEST_F(ConstantsGameTest, IdentifiersComeFromTheSettingsOverTheBuiltInOnes) {
    const testsupport::TemporaryStorage storage;
    // The settings file supplies the analytics id, and Settings::reload makes the settings read
    // it.
    storage.writeFile("settings.json", R"({"ga_id": "AB-12345678-1"})");
    platform::Settings::reload();
    const ScopedEnvironment banner("QUARTZMEADOW_BANNER_ID", "unit/1");
    // The interstitial variable is unset, so the built-in default applies.
    const ScopedEnvironment interstitial("QUARTZMEADOW_INTERSTITIAL_ID", nullptr);
    EXPECT_EQ(config::Constants::GA_ID(), "AB-12345678-1");
    EXPECT_EQ(config::Constants::bannerID(), "unit/1");
    EXPECT_EQ(config::Constants::interstitialID(), config::Constants::DEFAULT_INTERSTITIAL_ID);
    EXPECT_EQ(config::Constants::APP_URL(), "http://apps.example.com/app/id1000000000");
    // Set after the first read, the store variable still changes the next APP_URL(), so the value
    // is looked up on each call.
    const ScopedEnvironment store("QUARTZMEADOW_STORE_URL", "https://store.example.org/quartz");
    EXPECT_EQ(config::Constants::APP_URL(), "https://store.example.org/quartz");
    platform::Settings::reload();
}

}  // namespace
