#include "platform/ext/UIWindow.h"

#include <algorithm>
#include <cstddef>

#include "platform/ext/UIScreen.h"
#include "platform/ext/UIViewController.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "platform/stage/Stage.h"

namespace platform {

namespace {

// Above every other listener of the stage, so that a claimed pointer is stopped before them.
constexpr int CLAIM_PRIORITY = 1000;

constexpr const char* POINTER_TYPES[] = {NativeTouchEvent::TOUCH_BEGIN, NativeTouchEvent::TOUCH_MOVE,
                                         NativeTouchEvent::TOUCH_END,   NativeMouseEvent::MOUSE_DOWN,
                                         NativeMouseEvent::MOUSE_MOVE,  NativeMouseEvent::MOUSE_UP,
                                         NativeMouseEvent::CLICK};

// Room for the claims of every finger a device reports and the mouse.
constexpr std::size_t CLAIM_ROOM = 16;

}  // namespace

UIWindow::UIWindow() {
    setMouseEnabled(false);
    mClaimed.reserve(CLAIM_ROOM);
}

// Never destroyed: controllers kept in statics that outlive it at the process's exit (the
// leaderboard's) still take their views off the window.
const std::shared_ptr<UIWindow>& UIWindow::keyWindow() {
    static const auto* const window = new std::shared_ptr<UIWindow>(std::make_shared<UIWindow>());
    return *window;
}

void UIWindow::install(const std::shared_ptr<Stage>& stage) { keyWindow()->attach(stage); }

void UIWindow::attach(const std::shared_ptr<Stage>& stage) {
    if (const auto previous = mStage.lock()) {
        listen(*previous, false);
        if (parent() == previous.get()) previous->removeChild(this);
    }
    mStage = stage;
    mClaimed.clear();
    if (!stage) return;
    stage->addChild(keyWindow());
    setFrame(UIScreen::bounds());
    setScaleX(stage->fullScreenWidth() / frame().width);
    setScaleY(stage->fullScreenHeight() / frame().height);
    listen(*stage, true);
}

const std::shared_ptr<UIViewController>& UIWindow::rootViewController() {
    if (!mRootViewController) mRootViewController = std::make_shared<UIViewController>();
    return mRootViewController;
}

void UIWindow::listen(Stage& stage, bool on) {
    const NativeListener listener = NativeListener::member(this, &UIWindow::onPointer);
    for (const char* type : POINTER_TYPES) {
        if (on) {
            stage.addEventListener(type, listener, CLAIM_PRIORITY);
        } else {
            stage.removeEventListener(type, listener);
        }
    }
}

void UIWindow::onPointer(NativeEvent& event) {
    int pointer = MOUSE;
    Point position;
    if (const auto* touch = dynamic_cast<const NativeTouchEvent*>(&event)) {
        pointer = touch->touchPointID();
        position = Point(touch->stageX(), touch->stageY());
    } else if (const auto* mouse = dynamic_cast<const NativeMouseEvent*>(&event)) {
        position = Point(mouse->stageX(), mouse->stageY());
    } else {
        return;
    }
    const std::string& type = event.type();
    // A click follows the release of a press on one object: on a view, the press was claimed.
    if (type == NativeMouseEvent::CLICK) {
        if (takesPointAt(position.x, position.y)) event.stopImmediatePropagation();
        return;
    }
    const auto claimed = [this, pointer] { return std::ranges::find(mClaimed, pointer) != mClaimed.end(); };
    if ((type == NativeTouchEvent::TOUCH_BEGIN || type == NativeMouseEvent::MOUSE_DOWN) && !claimed() &&
        takesPointAt(position.x, position.y)) {
        mClaimed.push_back(pointer);
    }
    if (!claimed()) return;
    event.stopImmediatePropagation();
    if (type == NativeTouchEvent::TOUCH_END || type == NativeMouseEvent::MOUSE_UP) std::erase(mClaimed, pointer);
}

bool UIWindow::takesPointAt(double x, double y) {
    Stage* on = stage();
    if (!on) return false;
    const InteractiveObject* target = on->mouseTarget(x, y);
    return target && target != this && contains(target);
}

}  // namespace platform
