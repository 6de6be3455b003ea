#pragma once

#include <memory>

#include "platform/app/RunLoop.h"
#include "platform/ext/GADRequest.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "support/ManualTime.h"

namespace testsupport {

// Header-only. A headless device screen on a manual clock with the stand-in kit's window installed
// and touch points on, for the native extensions' stand-ins; afterwards the window is empty and
// off the stage, and ad loads succeed again.
class StandInScreen {
public:
    explicit StandInScreen(const char* device = "iphone")
        : stage(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named(device))), loop(stage) {
        platform::Multitouch::setInputMode(platform::MultitouchInputMode::TOUCH_POINT);
        platform::UIWindow::install(stage);
    }
    ~StandInScreen() {
        platform::UIWindow::install(nullptr);
        for (const auto& view : platform::UIWindow::keyWindow()->subviews()) view->removeFromSuperview();
        platform::GADRequest::setLoadsFail(false);
        platform::Multitouch::setInputMode(platform::MultitouchInputMode::GESTURE);
    }
    StandInScreen(const StandInScreen&) = delete;
    StandInScreen& operator=(const StandInScreen&) = delete;

    // A finger put down and lifted at a point of the screen (in points: two stage pixels each).
    void tap(double x, double y) {
        stage->touchBegin(1, x * 2.0, y * 2.0);
        stage->touchEnd(1, x * 2.0, y * 2.0);
    }
    // Turns of the run loop without moving the clock.
    void turns(int count = 3) {
        for (int i = 0; i < count; ++i) loop.runTurn();
    }
    // Moves the clock, then runs turns.
    void advance(double milliseconds) {
        time.clock().advanceBy(milliseconds);
        turns();
    }

    ManualTime time;
    std::shared_ptr<platform::HeadlessStage> stage;
    platform::RunLoop loop;
};

}  // namespace testsupport
