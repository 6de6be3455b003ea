/*
 * Turns input reported by a stage implementation into events on the native display list. Touches
 * become touch events, and the primary finger also becomes the mouse. On a device without a
 * cursor, the mouse becomes a synthetic finger. Mouse input is hit-tested and sent to the object
 * under the pointer, and focus, clicks and context menus are derived from the press and release.
 * Objects kept between events, the pressed target and the focus, are held with lifetime tokens, so
 * a destroyed object reads as null. Every listener runs through UncaughtErrors::run.
 */
#include "platform/stage/Stage.h"

#include <algorithm>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/display/ContextMenuView.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFieldType.h"
#include "platform/stage/NativeGamepadEvent.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "platform/system/Mouse.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"

namespace platform {

namespace {

// Never destroyed: a stage held by another static may go while the process exits.
std::vector<Stage*>& liveStages() {
    static std::vector<Stage*>* const stages = new std::vector<Stage*>;
    return *stages;
}

}  // namespace

Stage::Stage(DeviceProfile profile, Context3DProvider provider)
    : mProfile(std::move(profile)), mStageWidth(mProfile.fullScreenWidth), mStageHeight(mProfile.fullScreenHeight) {
    // The stage always starts with exactly one Stage3D, built from the given provider.
    mStage3Ds.push_back(std::make_shared<Stage3D>(std::move(provider)));
    liveStages().push_back(this);
}

// Deregistering lets current() fall back to the stage made before this one.
Stage::~Stage() { std::erase(liveStages(), this); }

// Stages register in construction order, so the back of the list is the newest one still alive.
Stage* Stage::current() noexcept { return liveStages().empty() ? nullptr : liveStages().back(); }

void Stage::setColor(std::uint32_t color) noexcept {
    // Only the low 24 bits are kept, so 0xFF336699 becomes 0x336699; invalidate() then has the new
    // colour shown.
    mColor = color & 0xFFFFFF;
    invalidate();
}

void Stage::waitForNativeEvents(double milliseconds) {
    Clock& realTime = Clock::realTime();
    // The base version watches no events: it waits out the whole span on the real-time clock.
    realTime.waitUntil(realTime.milliseconds() + milliseconds);
}

void Stage::dispatchEnterFrame() {
    NativeEvent event(ENTER_FRAME);
    dispatchSafely(event);
    // The stage hears enterFrame before any other display object that listens for it.
    dispatchEnterFrameToListeners();
}

InteractiveObject* Stage::focus() const noexcept {
    InteractiveObject* focused = mFocus.get();
    // A focus that was destroyed, or that moved off this stage, reads as null without mFocus being
    // cleared.
    return focused && focused->stage() == this ? focused : nullptr;
}

void Stage::setFocus(InteractiveObject* object) {
    InteractiveObject* before = focus();
    if (object == before) return;
    // Comparing before and after means textInputWanted fires only when typing starts or stops, not
    // when focus moves between two input fields.
    const bool wantedText = focusedInputField() != nullptr;
    mFocus = object ? Tracked{object, object->lifetimeToken()} : Tracked{};
    // The old focus is told it lost focus before the new one is told it gained it.
    if (before) before->focusChanged(false);
    if (object) object->focusChanged(true);
    const bool wantsText = focusedInputField() != nullptr;
    if (wantsText != wantedText) textInputWanted(wantsText);
}

TextField* Stage::focusedInputField() const {
    auto* field = dynamic_cast<TextField*>(focus());
    return field && field->type() == TextFieldType::INPUT ? field : nullptr;
}

void Stage::enterText(std::string_view text) {
    TextField* field = focusedInputField();
    // CHANGE is raised only when typeText returns true.
    if (field && field->typeText(text)) changed(*field);
}

void Stage::changed(TextField& field) {
    NativeEvent event(TextField::CHANGE, false, true);
    UncaughtErrors::run([&] { field.dispatchEvent(event); });
}

void Stage::beginTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    // A second begin for a finger already down is ignored.
    if (isTouching(touchPointID)) return;
    mTouches.push_back(touchPointID);
    // A finger becomes primary only when no other finger is down. If fingers 1 and 2 are held and
    // 1 lifts, finger 2 stays non-primary, and so does any finger added later.
    if (mTouches.size() == 1) mPrimaryTouch = touchPointID;
    touch(TouchPhase::Begin, touchPointID, x, y, pressure, sizeX, sizeY);
}

void Stage::moveTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    if (isTouching(touchPointID)) touch(TouchPhase::Move, touchPointID, x, y, pressure, sizeX, sizeY);
}

void Stage::endTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    if (!isTouching(touchPointID)) return;
    // The finger is removed before End goes out, so listeners already see it as lifted.
    // mPrimaryTouch is cleared only afterwards, so that End still counts as primary and yields
    // mouseUp.
    std::erase(mTouches, touchPointID);
    touch(TouchPhase::End, touchPointID, x, y, pressure, sizeX, sizeY);
    if (mPrimaryTouch == touchPointID) mPrimaryTouch.reset();
}

int Stage::unusedTouchPointID() const {
    // For example, with fingers 1 and 3 held this returns 2; with none held it returns 1.
    int id = 1;
    while (isTouching(id)) ++id;
    return id;
}

bool Stage::isTouching(int touchPointID) const {
    return std::find(mTouches.begin(), mTouches.end(), touchPointID) != mTouches.end();
}

void Stage::touch(TouchPhase phase, int touchPointID, double x, double y, double pressure, double sizeX, double sizeY) {
    const bool primary = mPrimaryTouch == touchPointID;
    // Touch events depend on the multitouch input mode, but mouse events from the primary finger
    // go out in every mode.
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
        // Only one synthetic finger exists: a second press before a release is dropped. That
        // finger reports pressure and size 1.
        if (mMouseFinger) return;
        mMouseFinger = unusedTouchPointID();
        beginTouch(*mMouseFinger, x, y, 1.0, 1.0, 1.0);
        return;
    }
    // A repeated press without a release is dropped, so each mouseDown pairs with one mouseUp.
    if (mMouseDown) return;
    mMouseDown = true;
    dispatchMouse(NativeMouseEvent::MOUSE_DOWN, x, y, true);
}

void Stage::moveMouse(double x, double y) {
    if (!Mouse::supportsCursor()) {
        if (mMouseFinger) moveTouch(*mMouseFinger, x, y, 1.0, 1.0, 1.0);
        return;
    }
    // Moves are always reported, carrying whether the button is held.
    dispatchMouse(NativeMouseEvent::MOUSE_MOVE, x, y, mMouseDown);
}

void Stage::releaseMouse(double x, double y) {
    if (!Mouse::supportsCursor()) {
        if (!mMouseFinger) return;
        const int finger = *mMouseFinger;
        // The finger is cleared before endTouch dispatches, so the mouse already counts as
        // released during those listeners.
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
    // Only a key down that no listener prevented edits the focused field; a key up never edits.
    if (!down || event.isDefaultPrevented()) return;
    TextField* field = focusedInputField();
    if (field && field->typeKey(key.keyCode)) changed(*field);
}

void Stage::pressGamepadButton(std::int32_t controller, GamepadButton button, bool down) {
    NativeGamepadEvent event(controller, button, down);
    dispatchSafely(event);
}

void Stage::moveGamepadAxis(std::int32_t controller, GamepadAxis axis, double value) {
    NativeGamepadEvent event(controller, axis, value);
    dispatchSafely(event);
}

void Stage::openContextMenu(double x, double y) {
    // Any open menu closes first, even on a device without a cursor, where no new menu opens.
    closeContextMenu();
    if (!Mouse::supportsCursor()) return;
    mPointer = Point(x, y);
    const DisplayObject* node = mouseTarget(x, y);
    const ContextMenu* menu = nullptr;
    // The walk goes from the hit object up through its ancestors, and the first InteractiveObject
    // whose menu has visible items wins. A menu with no visible items is passed over.
    for (; node && !menu; node = node->parent()) {
        const auto* interactive = dynamic_cast<const InteractiveObject*>(node);
        if (interactive && interactive->contextMenu() && interactive->contextMenu()->hasVisibleItems()) {
            menu = interactive->contextMenu().get();
        }
    }
    if (!menu) return;
    mContextMenu = std::make_shared<ContextMenuView>(*menu);
    // Opened at the pointer, moved inside the stage where it would stick out.
    mContextMenu->setX(std::max(0.0, std::min(x, stageWidth() - mContextMenu->width())));
    mContextMenu->setY(std::max(0.0, std::min(y, stageHeight() - mContextMenu->height())));
    addChild(mContextMenu);
}

void Stage::closeContextMenu() {
    // The menu is moved out first, so mContextMenu is already null while removeChild runs. It is
    // removed only while it is still the stage's child.
    const auto menu = std::move(mContextMenu);
    if (menu && menu->parent() == this) removeChild(menu.get());
}

void Stage::requestResize(int width, int height) noexcept {
    // Sizes below 1 become 1, and each request replaces any earlier unapplied one.
    mPendingSize = std::make_pair(std::max(1, width), std::max(1, height));
}

void Stage::dispatchPendingResize() {
    if (!mPendingSize) return;
    const auto [width, height] = *mPendingSize;
    // The request is cleared before the comparison, so a request equal to the current size is used
    // up without a resize event.
    mPendingSize.reset();
    if (width == mStageWidth && height == mStageHeight) return;
    mStageWidth = width;
    mStageHeight = height;
    invalidate();
    NativeEvent event(RESIZE);
    dispatchSafely(event);
}

void Stage::changeFocus(bool active) {
    // A repeated report of the same state is dropped. With no NativeApplication, the state still
    // changes but no event goes out.
    if (active == mActive) return;
    mActive = active;
    const auto application = NativeApplication::nativeApplication();
    if (!application) return;
    NativeEvent event(active ? NativeApplication::ACTIVATE : NativeApplication::DEACTIVATE);
    UncaughtErrors::run([&] { application->dispatchEvent(event); });
}

void Stage::dispatchMouse(const char* type, double x, double y, bool buttonDown) {
    mPointer = Point(x, y);
    InteractiveObject* target = mouseTarget(x, y);
    // With nothing under the pointer, the stage itself is the target.
    if (!target) target = this;
    const std::string_view kind = type;
    // A press outside an open menu only closes it: no mouseDown is dispatched and focus is
    // untouched.
    if (kind == NativeMouseEvent::MOUSE_DOWN && mContextMenu && !mContextMenu->contains(target)) {
        // A press beside an open menu only closes it.
        closeContextMenu();
        return;
    }
    // The target is tracked before dispatch so the click check later can tell whether it survived.
    const Tracked hit{target, target->lifetimeToken()};
    // A target destroyed by its own listener ends the handling here: no hover cursor, focus change
    // or click follows.
    if (!dispatchMouseAt(*target, type, x, y, buttonDown)) return;
    if (kind == NativeMouseEvent::MOUSE_MOVE) showHoverCursor(*target);
    if (kind == NativeMouseEvent::MOUSE_DOWN) {
        mPressed = hit;
        auto* field = dynamic_cast<TextField*>(target);
        // Pressing anything but an input field drops the focus.
        setFocus(field && field->type() == TextFieldType::INPUT ? field : nullptr);
    }
    if (kind != NativeMouseEvent::MOUSE_UP) return;
    // mPressed is cleared on every mouseUp. A click needs the press and release on the same live
    // object; if the pressed object died, pressed is null and no click follows.
    const InteractiveObject* pressed = std::exchange(mPressed, Tracked{}).get();
    if (pressed != target) return;
    // Releasing on an item of the open menu closes the menu and sends the item MENU_ITEM_SELECT in
    // place of a click.
    if (const auto item = mContextMenu ? mContextMenu->itemAt(target) : nullptr) {
        closeContextMenu();
        NativeEvent selected(ContextMenuItem::MENU_ITEM_SELECT);
        UncaughtErrors::run([&] { item->dispatchEvent(selected); });
        return;
    }
    // The click reports the button as up.
    if (hit.get()) dispatchMouseAt(*target, NativeMouseEvent::CLICK, x, y, false);
}

bool Stage::dispatchMouseAt(InteractiveObject& target, const char* type, double x, double y, bool buttonDown) {
    // The token is taken before dispatch, so destruction by a listener shows afterwards as an
    // expired token.
    const auto lifetime = target.lifetimeToken();
    NativeMouseEvent event(type, x, y, buttonDown);
    // mPointer was set to (x, y) by dispatchMouse just before, so the local position matches the
    // event.
    const Point local = target.globalToLocal(mPointer);
    event.setLocalPosition(local.x, local.y);
    UncaughtErrors::run([&] { target.dispatchEvent(event); });
    return !lifetime.expired();
}

void Stage::showHoverCursor(const InteractiveObject& target) {
    bool overButton = false;
    // The hand cursor shows when the target or any ancestor is a Sprite with both buttonMode and
    // useHandCursor set.
    for (const DisplayObject* node = &target; node && !overButton; node = node->parent()) {
        const auto* sprite = dynamic_cast<const Sprite*>(node);
        overButton = sprite && sprite->buttonMode() && sprite->useHandCursor();
    }
    Mouse::setPointerOverButton(overButton);
}

void Stage::dispatchSafely(NativeEvent& event) {
    UncaughtErrors::run([&] { dispatchEvent(event); });
}

}  // namespace platform
