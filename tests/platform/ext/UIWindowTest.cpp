#include "platform/ext/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/ext/GADAdSize.h"
#include "platform/ext/UIButton.h"
#include "platform/ext/UIScreen.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "support/StandInScreen.h"

namespace {

using platform::Rectangle;
using platform::UIWindow;

// The stand-in screen with a listener of the stage's own priority (as the game's engine listens)
// that writes down the pointer events it hears.
class WindowOnStage : public testsupport::StandInScreen {
public:
    explicit WindowOnStage(const char* device = "iphone") : StandInScreen(device) {
        for (const char* type : {platform::NativeTouchEvent::TOUCH_BEGIN, platform::NativeTouchEvent::TOUCH_MOVE,
                                 platform::NativeTouchEvent::TOUCH_END, platform::NativeMouseEvent::MOUSE_DOWN,
                                 platform::NativeMouseEvent::MOUSE_UP, platform::NativeMouseEvent::CLICK}) {
            stage->addEventListener(type, platform::NativeEventDispatcher::NativeListener::of(
                                              [this](platform::NativeEvent& event) { game.push_back(event.type()); }));
        }
    }

    std::vector<std::string> game;
};

// The press's click included: the log console's corner gesture listens for clicks on the stage.
TEST(UIWindowTest, APressOnAShownInteractiveViewIsTheWindowsUntilItIsLiftedAndSoIsItsClick) {
    struct Case {
        const char* name;
        bool hidden;
        bool interactive;
        double fromY;
        double toY;
        std::vector<std::string> heardByGame;
        int taps;
    };
    const std::vector<std::string> all{"touchBegin", "mouseDown", "touchMove", "touchEnd", "mouseUp"};
    std::vector<std::string> clicked = all;
    clicked.emplace_back("click");
    const Case cases[] = {
        {"tap on the view", false, true, 1300, 1300, {}, 1},
        {"tap beside it", false, true, 600, 600, clicked, 0},
        {"tap on a hidden view", true, true, 1300, 1300, clicked, 0},
        {"tap on a view without interaction", false, false, 1300, 1300, clicked, 0},
        {"press on the view, lifted beside it", false, true, 1300, 600, {}, 0},
        {"press beside it, lifted on it", false, true, 600, 1300, all, 0},
    };
    for (const Case& entry : cases) {
        WindowOnStage rig;
        int taps = 0;
        // A view that lets its clicks go on, as the ad banner does.
        const auto view = std::make_shared<platform::UIView>(Rectangle(0, 617, 375, 50));
        view->setBackgroundColor(0x263238);
        view->addEventListener(platform::NativeMouseEvent::CLICK,
                               platform::NativeEventDispatcher::NativeListener::of([&taps] { ++taps; }));
        view->setHidden(entry.hidden);
        view->setUserInteractionEnabled(entry.interactive);
        UIWindow::keyWindow()->addSubview(view);
        rig.stage->touchBegin(1, 100, entry.fromY);
        rig.stage->touchMove(1, 100, entry.toY);
        rig.stage->touchEnd(1, 100, entry.toY);
        rig.turns(1);
        // The game hears the primary finger as the mouse too; moves of the mouse are not listened to here.
        EXPECT_EQ(rig.game, entry.heardByGame) << entry.name;
        EXPECT_EQ(taps, entry.taps) << entry.name;
    }
}

// A native sprite under the window (as the log console lies under it) covering the whole screen
// hears the clicks wherever no shown, interactive view of the window lies, even while the window
// holds a full-screen view without interaction (as the interstitial's controller keeps one).
TEST(UIWindowTest, ClicksReachTheNativeDisplayListWhereNoShownInteractiveViewLies) {
    const struct {
        const char* name;
        bool hidden;
        bool interactive;
        double y;
        int heardBelow;
        int taps;
    } cases[] = {
        {"click on the view", false, true, 1300, 0, 1},
        {"click beside it", false, true, 600, 1, 0},
        {"click on a hidden view", true, true, 1300, 1, 0},
        {"click on a view without interaction", false, false, 1300, 1, 0},
    };
    for (const auto& entry : cases) {
        WindowOnStage rig;
        auto below = std::make_shared<platform::Sprite>();
        below->graphics().beginFill(0x000000);
        below->graphics().drawRect(0, 0, 750, 1334);
        int heardBelow = 0;
        below->addEventListener(platform::NativeMouseEvent::CLICK,
                                platform::NativeEventDispatcher::NativeListener::of([&heardBelow] { ++heardBelow; }));
        rig.stage->addChildAt(below, 0);
        auto screenView = std::make_shared<platform::UIView>(platform::UIScreen::bounds());
        screenView->setUserInteractionEnabled(false);
        UIWindow::keyWindow()->addSubview(screenView);
        int taps = 0;
        const auto button = std::make_shared<platform::UIButton>(Rectangle(0, 617, 375, 50), "ad", [&taps] { ++taps; });
        button->setHidden(entry.hidden);
        button->setUserInteractionEnabled(entry.interactive);
        UIWindow::keyWindow()->addSubview(button);
        rig.stage->mouseDown(100, entry.y);
        rig.stage->mouseUp(100, entry.y);
        rig.turns(1);
        EXPECT_EQ(heardBelow, entry.heardBelow) << entry.name;
        EXPECT_EQ(taps, entry.taps) << entry.name;
    }
}

TEST(UIWindowTest, TheScreenIsMeasuredInPointsOfTheInstalledStage) {
    const struct {
        const char* device;
        Rectangle bounds;
        double bannerHeight;
    } cases[] = {{"iphone", Rectangle(0, 0, 375, 667), 50}, {"ipad", Rectangle(0, 0, 768, 1024), 90}};
    for (const auto& entry : cases) {
        WindowOnStage rig(entry.device);
        EXPECT_EQ(platform::UIScreen::bounds(), entry.bounds) << entry.device;
        EXPECT_EQ(UIWindow::keyWindow()->scaleX(), 2.0) << entry.device;
        const platform::GADAdSize banner = platform::GADAdSize::smartBannerPortrait();
        EXPECT_EQ(banner.width, entry.bounds.width) << entry.device;
        EXPECT_EQ(banner.height, entry.bannerHeight) << entry.device;
    }
}

}  // namespace
