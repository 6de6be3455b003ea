#include "services/ads/AdManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/log/yxlog.h"
#include "extensions/admob/VornAdmob.h"
#include "platform/display/TextField.h"
#include "platform/ext/NativeExtensions.h"
#include "platform/ext/UIWindow.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"
#include "services/ads/AneProfileVorn.h"
#include "services/ads/VornAdmob.h"
#include "services/save/GameServerVO.h"
#include "support/StandInScreen.h"

namespace {

using services::AdManager;
using Lines = std::vector<std::string>;

// Writes down every log text of the ad extension's wrapper.
Lines& listenToWrapper(services::VornAdmob& wrapper, Lines& lines) {
    // The listener takes no event data; it reads tempLog at the moment of each E_LOG event, and
    // lines must outlive the wrapper because it is captured by reference.
    wrapper.addEventListener(services::VornAdmob::E_LOG,
                             services::VornAdmob::NativeListener::of(wrapper, [&lines, &wrapper] {
                                 lines.push_back(wrapper.tempLog());
                             }));
    return lines;
}

class AdManagerTest : public ::testing::Test {
protected:
    AdManagerTest() {
        // The extension is registered before anything can create a wrapper; one test unregisters
        // it to check the wrapper's behaviour without it.
        extensions::VornAdmob::registerExtension();
        services::GameServerVO::init(platform::Value::null());
        diagnostics::setYxlogField(logField);
    }
    ~AdManagerTest() override {
        // reset clears the singleton, so each test starts uninitialised and getInstance throws
        // again until init.
        AdManager::reset();
        diagnostics::setYxlogField(nullptr);
    }

    // The wrapper of the active manager's back end (made by its first request).
    services::VornAdmob& wrapper() const {
        // Valid only after a show or hide request has built the back end.
        const auto& backEnd = std::dynamic_pointer_cast<services::AneProfileVorn>(AdManager::getInstance().backEnd());
        return *backEnd->admobAne();
    }
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    void at(double milliseconds) {
        screen.time.clock().advanceBy(milliseconds - screen.time.clock().milliseconds());
    }

    testsupport::StandInScreen screen;
    std::shared_ptr<platform::TextField> logField = std::make_shared<platform::TextField>();
    Lines lines;
};

TEST_F(AdManagerTest, GetInstanceBeforeInitIsAnErrorWithoutMessage) {
    try {
        AdManager::getInstance();
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "");
    }
}

TEST_F(AdManagerTest, AnInterstitialIsGrantedOnceTheIntervalHasPassedSinceStartOrTheLastGrant) {
    const struct {
        const char* name;
        int interval;
        std::vector<std::pair<double, bool>> requests;  // time in ms after start-up, granted
    } cases[] = {
        {"before the interval", 150, {{0, false}, {149999, false}}},
        {"exactly at it", 150, {{150000, true}}},
        {"within it after a grant", 150, {{150000, true}, {200000, false}, {299999, false}, {300000, true}}},
        {"a shorter interval in the settings", 10, {{10000, true}, {15000, false}, {20000, true}}},
    };
    for (const auto& entry : cases) {
        // The interval is in seconds and comes from server settings set before init; request times
        // are milliseconds after this case's start, so an interval of 150 first grants at 150000.
        services::GameServerVO::getInstance()->updateFromServer(platform::Value::object({{"inter_interval", entry.interval}}));
        const double start = screen.time.clock().milliseconds();
        AdManager::init("unit/banner", "unit/inter", true);
        // A request builds the back end, so hideBanner here makes a wrapper exist to listen to.
        AdManager::getInstance().hideBanner();
        lines.clear();
        listenToWrapper(wrapper(), lines);
        for (const auto& [time, granted] : entry.requests) {
            at(start + time);
            lines.clear();
            AdManager::getInstance().showInterstitial(1);
            // The native show line is logged only after turns lets pending native work run.
            screen.turns();
            EXPECT_EQ(count("Xcode:will call show inter"), granted ? 1 : 0) << entry.name << " at " << time;
        }
        // Resetting in each case lets the next init measure the interval from a new start time.
        AdManager::reset();
    }
}

TEST_F(AdManagerTest, AChangedIntervalAppliesAtTheNextRequest) {
    AdManager::init("unit/banner", "unit/inter", true);
    AdManager::getInstance().hideBanner();
    listenToWrapper(wrapper(), lines);
    at(60000);
    AdManager::getInstance().showInterstitial(1);
    services::GameServerVO::getInstance()->updateFromServer(platform::Value::object({{"inter_interval", 60}}));
    // Only one show is logged: the request before the update is refused, and the one after it,
    // with 60000 ms already passed, is granted under the new 60-second interval.
    AdManager::getInstance().showInterstitial(1);
    screen.turns();
    EXPECT_EQ(AdManager::getInstance().MIN_INTER_INTERVAL(), 60);
    EXPECT_EQ(count("Xcode:will call show inter"), 1);
}

TEST_F(AdManagerTest, TheFirstRequestInitialisesTheExtensionOnceWhicheverItIs) {
    AdManager::init("unit/banner", "unit/inter", true);
    // init alone neither initialises the extension nor adds views to the key window.
    EXPECT_FALSE(AdManager::getInstance().backEnd()->isInit());
    EXPECT_TRUE(platform::UIWindow::keyWindow()->subviews().empty()) << "nothing is built before a request";
    AdManager::getInstance().hideBanner();
    const services::VornAdmob* first = &wrapper();
    listenToWrapper(wrapper(), lines);
    AdManager::getInstance().hideBanner();
    AdManager::getInstance().showBanner();
    screen.turns();
    // Later requests reuse the same wrapper, so the extension initialises once and the banner is
    // shown once.
    EXPECT_EQ(&wrapper(), first);
    EXPECT_EQ(count("Xcode:will init"), 1);
    EXPECT_EQ(count("Xcode:did show banner"), 1);
    EXPECT_EQ(platform::UIWindow::keyWindow()->subviews().size(), 2u);
    EXPECT_NE(logField->text().find("[ane]AdManager----------OK!"), std::string::npos);
}

TEST_F(AdManagerTest, AnInactiveManagerCreatesNoExtension) {
    // With active false, requests are accepted but no back end is built, and the log reports
    // CLOSE.
    AdManager::init("unit/banner", "unit/inter", false);
    at(200000);
    AdManager::getInstance().hideBanner();
    AdManager::getInstance().showBanner();
    AdManager::getInstance().showInterstitial(1);
    screen.turns();
    EXPECT_FALSE(AdManager::getInstance().active());
    EXPECT_EQ(AdManager::getInstance().backEnd(), nullptr);
    EXPECT_TRUE(platform::UIWindow::keyWindow()->subviews().empty());
    EXPECT_NE(logField->text().find("[ane]AdManager----------CLOSE!"), std::string::npos);
}

TEST_F(AdManagerTest, TheWrapperLogsItsStepsThenTheNativeLinesAsXcodeAndIgnoresAdResults) {
    services::VornAdmob wrapper;
    listenToWrapper(wrapper, lines);
    wrapper.init("unit/banner", "unit/inter");
    // init logs the wrapper's own four steps at once; the native lines arrive only after turns.
    EXPECT_EQ(lines, (Lines{"will new extension", "did new extension", "will call init", "did call init"}));
    screen.turns();
    screen.advance(500);
    EXPECT_EQ(lines.at(4), "Xcode:will init");
    // Ad-loaded events arriving within 500 ms add log lines but trigger nothing further, so the
    // last line is the interstitial load.
    EXPECT_EQ(lines.back(), "Xcode:load inter ad") << "the loaded events change nothing";
}

TEST_F(AdManagerTest, WithoutTheExtensionTheWrapperLogsContextNullAndIgnoresRequests) {
    // With the extension unregistered, the wrapper still logs its creation, then context:null, and
    // none of the later calls adds a line.
    platform::NativeExtensions::unregisterExtension(services::VornAdmob::EXTENSION_ID);
    services::VornAdmob wrapper;
    listenToWrapper(wrapper, lines);
    wrapper.init("unit/banner", "unit/inter");
    wrapper.showBanner();
    wrapper.hideBanner();
    wrapper.showInterstitial();
    screen.turns();
    EXPECT_EQ(lines, (Lines{"will new extension", "did new extension", "context:null"}));
}

}  // namespace
