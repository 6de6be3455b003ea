/*
 * Drives the VornAdmob extension by function name through an ExtensionContext and checks the
 * status events it sends back and the views it adds to the key window. The fixture registers the
 * extension, creates and later disposes the context, and logs its status events; the screen object
 * lets queued work run, moves time on and delivers taps. In these tests a banner and an
 * interstitial controller are built by initAd, their loads report 500 ms later, and the screen is
 * 375 by 667 points.
 */
#include "extensions/admob/VornAdmob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ext/ExtensionContext.h"
#include "platform/ext/GADRequest.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "support/StandInScreen.h"
#include "support/StatusEventLog.h"

namespace {

using platform::Rectangle;
using platform::UIWindow;
using Events = std::vector<std::string>;

// Unit ids are echoed in every load and tap event.
constexpr const char* BANNER = "unit/banner";
constexpr const char* INTER = "unit/inter";

// The ad extension's context on a stand-in iPhone screen, with its status events written down.
class VornAdmobTest : public ::testing::Test {
protected:
    VornAdmobTest() {
        extensions::VornAdmob::registerExtension();
        context = platform::ExtensionContext::createExtensionContext(extensions::VornAdmob::EXTENSION_ID);
        events = std::make_unique<testsupport::StatusEventLog>(*context);
    }
    ~VornAdmobTest() override { context->dispose(); }

    // Arguments are the banner id, the interstitial id, two unsigned zeros and the site type,
    // which places the banner; the default 2 puts it at the bottom.
    void initAd(std::uint32_t siteType = 2) { context->call("initAd", BANNER, INTER, 0u, 0u, siteType); }
    // The events of the calls and loads so far.
    Events delivered() {
        // The log is read after screen.turns(), and take() empties it, so each call returns only
        // events since the previous take.
        screen.turns();
        return events->take();
    }
    // The controllers' views in the window: the banner's, then the interstitial's.
    std::vector<std::shared_ptr<platform::UIView>> controllerViews() const { return UIWindow::keyWindow()->subviews(); }

    testsupport::StandInScreen screen;
    std::shared_ptr<platform::ExtensionContext> context;
    std::unique_ptr<testsupport::StatusEventLog> events;
};

TEST_F(VornAdmobTest, InitAdBuildsAHiddenBannerAtTheBottomAndAnInterstitialThatTakesNoTouches) {
    initAd();
    // 617 is the screen height 667 less the banner height 50.
    EXPECT_EQ(delivered(), (Events{"E_LOG will init", "E_LOG will init banner", "E_LOG siteType:2",
                                   "E_LOG siteType2:0.000000,617.000000", "E_LOG build banner", "E_LOG will init inter",
                                   "E_LOG will creat and load inter", "E_LOG did creat and load inter",
                                   "E_LOG did build inter", "E_LOG did init complete"}));
    const auto views = controllerViews();
    ASSERT_EQ(views.size(), 2u);
    // Both controllers take no touches until their ad is shown.
    EXPECT_EQ(views[0]->frame(), Rectangle(0, 617, 375, 50));
    EXPECT_FALSE(views[0]->userInteractionEnabled());
    EXPECT_TRUE(views[0]->subviews().at(0)->hidden()) << "the banner stays hidden until shown";
    EXPECT_EQ(views[1]->frame(), Rectangle(0, 0, 375, 667));
    EXPECT_FALSE(views[1]->userInteractionEnabled());
}

TEST_F(VornAdmobTest, SiteTypeOnePutsTheBannerAtTheTopAndOtherValuesDoTooWithoutTheirOwnLine) {
    const struct {
        std::uint32_t siteType;
        Events lines;
        double y;
    } cases[] = {
        {1, {"E_LOG siteType:1", "E_LOG siteType1:0.000000,0.000000"}, 0},
        {2, {"E_LOG siteType:2", "E_LOG siteType2:0.000000,617.000000"}, 617},
        {0, {"E_LOG siteType0:0.000000,0.000000"}, 0},
        {3, {"E_LOG siteType3:0.000000,0.000000"}, 0},
        {258, {"E_LOG siteType:2", "E_LOG siteType2:0.000000,617.000000"}, 617},
    };
    for (const auto& entry : cases) {
        // initAd is called again on the same context for each entry, replacing the previous
        // controllers.
        initAd(entry.siteType);
        const Events all = delivered();
        // Placement lines follow the first two events, "will init" and "will init banner".
        const Events placement(all.begin() + 2, all.begin() + 2 + static_cast<long>(entry.lines.size()));
        EXPECT_EQ(placement, entry.lines) << "siteType " << entry.siteType;
        EXPECT_EQ(all.at(2 + entry.lines.size()), "E_LOG build banner") << "siteType " << entry.siteType;
        EXPECT_EQ(controllerViews().at(0)->frame().y, entry.y) << "siteType " << entry.siteType;
    }
}

TEST_F(VornAdmobTest, ABadCallSendsOneLineNamingTheFunctionAndDoesNothingElse) {
    // Cases: a missing site type, a number as the interstitial id, a string for an unsigned
    // argument, an argument to showBanner and one to hideInterAd; each sends one line and builds
    // nothing.
    context->call("initAd", BANNER, INTER, 0u, 0u);
    context->call("initAd", BANNER, 7u, 0u, 0u, 2u);
    context->call("initAd", BANNER, INTER, 0u, "0", 2u);
    context->call("showBanner", 1u);
    context->call("hideInterAd", "x");
    EXPECT_EQ(delivered(), (Events{"E_LOG initAd: bad arguments", "E_LOG initAd: bad arguments",
                                   "E_LOG initAd: bad arguments", "E_LOG showBanner: bad arguments",
                                   "E_LOG hideInterAd: bad arguments"}));
    EXPECT_TRUE(controllerViews().empty());
}

TEST_F(VornAdmobTest, FunctionsBeforeInitAdAndTheInterstitialCacheOnlyLog) {
    // With no controllers yet, these calls only write their will/did lines.
    context->call("showBanner");
    context->call("cacheInterAd");
    context->call("hideInterAd");
    context->call("showInterAd");
    EXPECT_EQ(delivered(), (Events{"E_LOG will show banner", "E_LOG did show banner", "E_LOG will cache inter",
                                   "E_LOG did cache inter", "E_LOG will call show inter",
                                   "E_LOG did call show inter"}));
}

TEST_F(VornAdmobTest, ASecondInitAdReleasesBothControllersAndTheirViews) {
    initAd();
    const auto first = controllerViews();
    const std::weak_ptr<platform::UIView> firstBanner = first[0];
    initAd(1);
    const auto second = controllerViews();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0], first[0]);
    EXPECT_NE(second[1], first[1]);
    // The first controllers' views are removed from the window.
    EXPECT_EQ(first[0]->parent(), nullptr);
    EXPECT_EQ(first[1]->parent(), nullptr);
    delivered();
    screen.advance(500);
    // Exactly one banner load and one interstitial load report, both from the new ids.
    EXPECT_EQ(events->take(), (Events{"onBannerLoaded unit/banner", "E_LOG load inter ad",
                                      "onInterstitialLoaded unit/inter"}))
        << "only the new controllers report";
}

TEST_F(VornAdmobTest, TheBannerLoadsShowsAndReportsTapsWithItsUnitId) {
    initAd();
    delivered();
    // Loads report at exactly 500 ms, not one millisecond earlier.
    screen.advance(499);
    EXPECT_EQ(events->take(), Events{});
    screen.advance(1);
    EXPECT_EQ(events->take(), (Events{"onBannerLoaded unit/banner", "E_LOG load inter ad",
                                      "onInterstitialLoaded unit/inter"}));
    // (100, 640) lies inside the banner's frame, y 617 to 667.
    screen.tap(100, 640);
    EXPECT_EQ(delivered(), Events{}) << "a hidden banner takes no taps";

    context->call("showBanner");
    EXPECT_EQ(delivered(), (Events{"E_LOG will show banner", "E_LOG did show banner"}));
    EXPECT_TRUE(controllerViews()[0]->userInteractionEnabled());
    screen.tap(100, 640);
    EXPECT_EQ(delivered(), Events{"onBannerAdOpened unit/banner"});
    // While the banner is shown, the taps at (187, 333) and (318, 30) give the left-application
    // and closed events.
    screen.tap(187, 333);
    EXPECT_EQ(delivered(), Events{"onBannerLeftApplication unit/banner"});
    screen.tap(318, 30);
    EXPECT_EQ(delivered(), Events{"onBannerAdClosed unit/banner"});

    context->call("hideBanner");
    EXPECT_EQ(delivered(), (Events{"E_LOG will hide banner", "E_LOG did hide banner"}));
    EXPECT_FALSE(controllerViews()[0]->userInteractionEnabled());
}

TEST_F(VornAdmobTest, AFailedBannerLoadIsReportedOnceAndNotRetried) {
    platform::GADRequest::setLoadsFail(true);
    initAd();
    delivered();
    screen.advance(500);
    const Events loads = events->take();
    EXPECT_EQ(loads.at(0), "onBannerFailedToLoad unit/banner");
    // Another five seconds bring no further banner event: a failed banner load is not retried.
    screen.advance(5000);
    for (const std::string& event : events->take()) EXPECT_EQ(event.find("Banner"), std::string::npos) << event;
}

TEST_F(VornAdmobTest, TheInterstitialIsShownOnlyWhenReadyAndReloadsAfterItIsDismissed) {
    initAd();
    delivered();
    // While the interstitial is loading, showInterAd only logs.
    context->call("showInterAd");
    EXPECT_EQ(delivered(), (Events{"E_LOG will call show inter", "E_LOG did call show inter"}))
        << "a request while the interstitial loads is silent";
    screen.advance(500);
    events->take();

    context->call("showInterAd");
    EXPECT_EQ(delivered(), (Events{"E_LOG will call show inter", "E_LOG will show inter", "E_LOG did show inter",
                                   "E_LOG did call show inter", "onInterstitialAdOpened unit/inter"}));
    EXPECT_TRUE(controllerViews()[1]->userInteractionEnabled());
    screen.tap(187, 333);
    EXPECT_EQ(delivered(), Events{"onInterstitialLeftApplication unit/inter"});
    screen.tap(318, 30);
    // Closing the interstitial starts a new load at once.
    EXPECT_EQ(delivered(), (Events{"onInterstitialAdClosed unit/inter", "E_LOG will creat and load inter",
                                   "E_LOG did creat and load inter"}));
    EXPECT_FALSE(controllerViews()[1]->userInteractionEnabled());
    // The count stays two after closing, the banner's view and the interstitial's.
    EXPECT_EQ(controllerViews().size(), 2u) << "the ad page is gone";

    context->call("showInterAd");
    EXPECT_EQ(delivered(), (Events{"E_LOG will call show inter", "E_LOG did call show inter"}))
        << "the new interstitial is still loading";
}

TEST_F(VornAdmobTest, AFailingInterstitialIsRequestedAgainAtOnceEachHalfSecond) {
    platform::GADRequest::setLoadsFail(true);
    initAd();
    delivered();
    const Events failure{"onInterstitialFailedToLoad unit/inter", "E_LOG will creat and load inter",
                         "E_LOG did creat and load inter"};
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Nothing arrives halfway, so each retry also takes the full 500 ms.
        screen.advance(250);
        EXPECT_EQ(events->take(), Events{}) << "attempt " << attempt;
        screen.advance(250);
        Events loads = events->take();
        // The banner fails on the first attempt only; removing its event leaves the same
        // interstitial lines every time.
        std::erase(loads, "onBannerFailedToLoad unit/banner");
        EXPECT_EQ(loads, failure) << "attempt " << attempt;
    }
}

}  // namespace
