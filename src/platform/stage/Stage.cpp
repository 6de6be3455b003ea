#include "platform/stage/Stage.h"

#include <algorithm>

#include "platform/app/NativeApplication.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "platform/system/Mouse.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"

namespace platform {

Stage::Stage(DeviceProfile profile, Context3DProvider provider)
    : mProfile(std::move(profile)), mStageWidth(mProfile.fullScreenWidth), mStageHeight(mProfile.fullScreenHeight) {
    mStage3Ds.push_back(std::make_shared<Stage3D>(std::move(provider)));
}

Stage::~Stage() = default;

void Stage::setColor(std::uint32_t color) noexcept {
    mColor = color & 0xFFFFFF;
    invalidate();
}

void Stage::dispatchEnterFrame() {
    NativeEvent event(ENTER_FRAME);
    dispatchSafely(event);
}

void Stage::beginTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    if (isTouching(touchPointID)) return;
    mTouches.push_back(touchPointID);
    if (mTouches.size() == 1) mPrimaryTouch = touchPointID;
    touch(TouchPhase::Begin, touchPointID, x, y, pressure, sizeX, sizeY);
}

void Stage::moveTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    if (isTouching(touchPointID)) touch(TouchPhase::Move, touchPointID, x, y, pressure, sizeX, sizeY);
}

void Stage::endTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    if (!isTouching(touchPointID)) return;
    std::erase(mTouches, touchPointID);
    touch(TouchPhase::End, touchPointID, x, y, pressure, sizeX, sizeY);
    if (mPrimaryTouch == touchPointID) mPrimaryTouch.reset();
}

int Stage::unusedTouchPointID() const {
    int id = 1;
    while (isTouching(id)) ++id;
    return id;
}

bool Stage::isTouching(int touchPointID) const {
    return std::find(mTouches.begin(), mTouches.end(), touchPointID) != mTouches.end();
}

void Stage::touch(TouchPhase phase, int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    const bool primary = mPrimaryTouch == touchPointID;
    if (Multitouch::inputMode() == MultitouchInputMode::TOUCH_POINT) {
        const char* type = phase == TouchPhase::Begin  ? NativeTouchEvent::TOUCH_BEGIN
                           : phase == TouchPhase::Move ? NativeTouchEvent::TOUCH_MOVE
                                                       : NativeTouchEvent::TOUCH_END;
        NativeTouchEvent event(type, {touchPointID, primary, x, y, pressure, sizeX, sizeY});
        dispatchSafely(event);
    }
    // The runtime reports the primary finger as the mouse as well.
    if (!primary) return;
    if (phase == TouchPhase::Begin) dispatchMouse(NativeMouseEvent::MOUSE_DOWN, x, y, true);
    if (phase == TouchPhase::Move) dispatchMouse(NativeMouseEvent::MOUSE_MOVE, x, y, true);
    if (phase == TouchPhase::End) dispatchMouse(NativeMouseEvent::MOUSE_UP, x, y, false);
}

void Stage::pressMouse(double x, double y) {
    if (!Mouse::supportsCursor()) {
        if (mMouseFinger) return;
        mMouseFinger = unusedTouchPointID();
        beginTouch(*mMouseFinger, x, y, 1.0, 1.0, 1.0);
        return;
    }
    if (mMouseDown) return;
    mMouseDown = true;
    dispatchMouse(NativeMouseEvent::MOUSE_DOWN, x, y, true);
}

void Stage::moveMouse(double x, double y) {
    if (!Mouse::supportsCursor()) {
        if (mMouseFinger) moveTouch(*mMouseFinger, x, y, 1.0, 1.0, 1.0);
        return;
    }
    dispatchMouse(NativeMouseEvent::MOUSE_MOVE, x, y, mMouseDown);
}

void Stage::releaseMouse(double x, double y) {
    if (!Mouse::supportsCursor()) {
        if (!mMouseFinger) return;
        const int finger = *mMouseFinger;
        mMouseFinger.reset();
        endTouch(finger, x, y, 1.0, 1.0, 1.0);
        return;
    }
    if (!mMouseDown) return;
    mMouseDown = false;
    dispatchMouse(NativeMouseEvent::MOUSE_UP, x, y, false);
}

void Stage::leaveStage() {
    NativeEvent event(MOUSE_LEAVE);
    dispatchSafely(event);
}

void Stage::pressKey(const NativeKeyboardEvent::Key& key, bool down) {
    NativeKeyboardEvent event(down ? NativeKeyboardEvent::KEY_DOWN : NativeKeyboardEvent::KEY_UP, key);
    dispatchSafely(event);
}

void Stage::requestResize(int width, int height) noexcept {
    mPendingSize = std::make_pair(std::max(1, width), std::max(1, height));
}

void Stage::dispatchPendingResize() {
    if (!mPendingSize) return;
    const auto [width, height] = *mPendingSize;
    mPendingSize.reset();
    if (width == mStageWidth && height == mStageHeight) return;
    mStageWidth = width;
    mStageHeight = height;
    invalidate();
    NativeEvent event(RESIZE);
    dispatchSafely(event);
}

void Stage::changeFocus(bool active) {
    if (active == mActive) return;
    mActive = active;
    const auto application = NativeApplication::nativeApplication();
    if (!application) return;
    NativeEvent event(active ? NativeApplication::ACTIVATE : NativeApplication::DEACTIVATE);
    UncaughtErrors::run([&] { application->dispatchEvent(event); });
}

void Stage::dispatchMouse(const char* type, double x, double y, bool buttonDown) {
    NativeMouseEvent event(type, x, y, buttonDown);
    dispatchSafely(event);
}

void Stage::dispatchSafely(NativeEvent& event) {
    UncaughtErrors::run([&] { dispatchEvent(event); });
}

}  // namespace platform
