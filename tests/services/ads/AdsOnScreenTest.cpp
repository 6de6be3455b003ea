// The ads as the game meets them: the engine on a headless iPhone, the stand-in window above it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "extensions/admob/VornAdmob.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Value.h"
#include "services/ads/AdManager.h"
#include "services/save/GameServerVO.h"
#include "support/DeviceSwitches.h"
#include "support/HeadlessEngine.h"

namespace {

using Touches = std::vector<std::string>;

// The game's engine started on a headless iPhone with touch points, its stage 375 x 667, and the
// active ad manager's banner loaded and shown.
class GameWithBanner {
public:
    GameWithBanner() {
        rig.runTurns(1);
        rig.engine().stage()->setStageWidth(375);
        rig.engine().stage()->setStageHeight(667);
        rig.engine().stage()->addEventListener(
            vovuvuzo::TouchEvent::TOUCH, vovuvuzo::EventListener::of([this](vovuvuzo::Event& event) {
                for (const auto& touch : dynamic_cast<vovuvuzo::TouchEvent&>(event).touches()) {
                    if (touch->phase() != vovuvuzo::TouchPhase::STATIONARY) touches.push_back(touch->phase());
                }
            }));
        rig.engine().start();
        platform::UIWindow::install(rig.nativeStagePointer());
        extensions::VornAdmob::registerExtension();
        services::GameServerVO::init(platform::Value::null());
        services::AdManager::init("unit/banner", "unit/inter", true);
        services::AdManager::getInstance().hideBanner();
        rig.runTurns(31);
        services::AdManager::getInstance().showBanner();
        rig.runTurns(2);
    }
    ~GameWithBanner() {
        services::AdManager::reset();
        platform::UIWindow::install(nullptr);
        for (const auto& view : platform::UIWindow::keyWindow()->subviews()) view->removeFromSuperview();
    }

    // The touch phases the game heard for a tap at the stage pixel (x, y).
    Touches tapAt(double x, double y) {
        touches.clear();
        rig.nativeStage().touchBegin(1, x, y);
        rig.nativeStage().touchEnd(1, x, y);
        rig.runTurns(2);
        return touches;
    }

    testsupport::DeviceSwitches switches{"iphone", true};
    testsupport::HeadlessEngine rig;
    Touches touches;
};

TEST(AdsOnScreen, TheBannerCoversTheBottomFiftyPointsAndKeepsItsTouchesFromTheGame) {
    GameWithBanner game;
    const auto frame = game.rig.nativeStage().captureFrame();
    const std::uint32_t background = frame->getPixel32(10, 1000);
    for (const int y : {1234, 1280, 1333}) {
        EXPECT_NE(frame->getPixel32(10, y), background) << "the banner is drawn at pixel row " << y;
    }
    EXPECT_EQ(frame->getPixel32(10, 1232), background) << "nothing above the banner's 50 points";

    EXPECT_EQ(game.tapAt(100, 600), (Touches{"began", "ended"})) << "a touch beside the banner reaches the game";
    EXPECT_EQ(game.tapAt(100, 1300), Touches{}) << "a touch on the banner does not";
}

}  // namespace
