#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/Stage3D.h"
#include "platform/stage/GamepadInput.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/system/DeviceProfile.h"

namespace platform {

class TextField;

// The native stage: the device screen in pixels (full-screen size from the device profile), the
// root of the native display list, one Stage3D whose contexts draw the GPU view under that list,
// and the source of the application's input and frame events:
// - "enterFrame" once per step of the run loop (drawsFrame tells whether its frame is drawn);
// - "touchBegin"/"touchMove"/"touchEnd" (NativeTouchEvent) per finger, while Multitouch's input
//   mode is "touchPoint"; the primary finger is also reported as the mouse;
// - "mouseDown"/"mouseMove"/"mouseUp"/"click" (NativeMouseEvent) and "mouseLeave" (a NativeEvent)
//   for the mouse, raised on the native display object under the pointer and bubbling to the
//   stage, which so hears them all. On a device without a cursor a real mouse acts as a finger
//   (pressed only);
// - typed text and editing keys go to the input TextField that has the focus (a pressed input
//   field takes it, a press elsewhere drops it); on a device with a cursor a right click opens the
//   ContextMenu of the object under the pointer (or of its nearest ancestor with one);
// - "keyDown"/"keyUp" (NativeKeyboardEvent, cancelable);
// - "gamepadButtonDown"/"gamepadButtonUp"/"gamepadAxisMove" (NativeGamepadEvent) for the game
//   controllers' buttons and axes; a controller pulled out first lets go of its buttons and brings
//   its axes back to rest;
// - "resize" (a NativeEvent; the new size is the stage's stageWidth/stageHeight), at most once per
//   turn however many size changes the turn brought, and only when the size changed;
// - window focus changes, as "activate"/"deactivate" on the NativeApplication.
// An error escaping a listener is traced and the stage goes on. Implementations: SdlStage (a
// window) and HeadlessStage (scripted input). Main thread only.
class ContextMenuView;

class Stage : public DisplayObjectContainer {
public:
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";

    ~Stage() override;

    // The stage made last among those that still exist (the application's one), null for none:
    // where the runtime shows its own panels.
    static Stage* current() noexcept;

    int stageWidth() const noexcept { return mStageWidth; }
    int stageHeight() const noexcept { return mStageHeight; }
    int fullScreenWidth() const noexcept { return mProfile.fullScreenWidth; }
    int fullScreenHeight() const noexcept { return mProfile.fullScreenHeight; }
    const DeviceProfile& deviceProfile() const noexcept { return mProfile; }
    // Stage pixels per logical unit: always 1 (coordinates are device pixels).
    double contentsScaleFactor() const noexcept { return 1.0; }

    // The background colour 0xRRGGBB, shown where nothing is drawn (white until set).
    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t color) noexcept;
    const std::string& scaleMode() const noexcept { return mScaleMode; }
    void setScaleMode(std::string mode) { mScaleMode = std::move(mode); }
    const std::string& align() const noexcept { return mAlign; }
    void setAlign(std::string align) { mAlign = std::move(align); }

    const std::vector<std::shared_ptr<Stage3D>>& stage3Ds() const noexcept { return mStage3Ds; }

    // The pointer's last position, in stage pixels.
    Point pointerPosition() const noexcept { return mPointer; }
    // The object that takes the keyboard, null for none (or once it left the stage).
    InteractiveObject* focus() const noexcept;
    void setFocus(InteractiveObject* object);
    // Whether an input field has the focus: the keys pressed now are typing into it.
    bool isTyping() const { return focusedInputField() != nullptr; }

    // The run loop's phases (see RunLoop): deliver pending input and window events; raise
    // "enterFrame" on the stage, then on every other display object that listens for it; show
    // what the turn changed. processNativeEvents delivers every event received so far and returns
    // whether any of them may change what the stage shows (pointer motion alone does not).
    virtual bool processNativeEvents() = 0;
    // As processNativeEvents, for the events that arrived at or before `time` (milliseconds on the
    // clock of real time, Clock::realTime); later ones wait for a later call.
    virtual bool processNativeEventsUntil(double time) = 0;
    // Returns once an input or window event is pending, or after `milliseconds` (which a stage may
    // shorten where it must look for input itself).
    virtual void waitForNativeEvents(double milliseconds);
    void dispatchEnterFrame();
    virtual void finishTurn() {}
    // Whether the application rests: nothing it shows moves until an event (input, the window, a
    // timer, finished work) changes it, so a run loop in real time waits for events instead of
    // running steps. Asked for by the application (the engine while it is stopped); a window also
    // rests while it is hidden or minimised.
    virtual bool atRest() const noexcept { return mRestRequested; }
    void setAtRest(bool resting) noexcept { mRestRequested = resting; }
    // Whether the frame of the "enterFrame" being raised is drawn: false for the steps that a run
    // loop in real time runs before it to catch up, whose frames nobody would see.
    bool drawsFrame() const noexcept { return mDrawsFrame; }
    void setDrawsFrame(bool drawn) noexcept { mDrawsFrame = drawn; }
    // Vertical sync: the refresh rate (Hz) of the display whose refresh a shown frame waits for; 0
    // when showing a frame does not wait (no window, no sync granted, or turned off).
    virtual double syncedRefreshRate() const { return 0.0; }
    // Asks for vertical sync where the display grants it (a window's default), or turns it off.
    virtual void useVerticalSync(bool /*wanted*/) {}
    // How many frames the stage has shown so far (a window swapped).
    virtual std::uint64_t framesShown() const { return 0; }
    // The user asked to close the application (its window).
    bool closeRequested() const noexcept { return mCloseRequested; }

protected:
    Stage(DeviceProfile profile, Context3DProvider provider);

    // Input as the implementations receive it, in stage pixels.
    void beginTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY);
    void moveTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY);
    void endTouch(int touchPointID, double x, double y, double pressure, double sizeX, double sizeY);
    // The lowest touch point id from 1 up that no finger holds now.
    int unusedTouchPointID() const;
    bool isTouching(int touchPointID) const;
    void pressMouse(double x, double y);
    void moveMouse(double x, double y);
    void releaseMouse(double x, double y);
    void leaveStage();
    void pressKey(const NativeKeyboardEvent::Key& key, bool down);
    void pressGamepadButton(std::int32_t controller, GamepadButton button, bool down);
    void moveGamepadAxis(std::int32_t controller, GamepadAxis axis, double value);
    // Text typed on the keyboard (UTF-8), for the focused input field.
    void enterText(std::string_view text);
    // The right button went down at (x, y).
    void openContextMenu(double x, double y);
    // Whether typed text is wanted now (an input field has the focus); a window starts or stops
    // the platform's text input.
    virtual void textInputWanted(bool /*wanted*/) {}
    // Remembers a new stage size; dispatchPendingResize applies the latest one.
    void requestResize(int width, int height) noexcept;
    void dispatchPendingResize();
    void changeFocus(bool active);
    void requestClose() noexcept { mCloseRequested = true; }

private:
    enum class TouchPhase { Begin, Move, End };

    // A display object held without owning it: null once it is destroyed.
    struct Tracked {
        InteractiveObject* object = nullptr;
        std::weak_ptr<const void> lifetime;

        InteractiveObject* get() const noexcept { return lifetime.expired() ? nullptr : object; }
    };

    void touch(TouchPhase phase, int touchPointID, double x, double y, double pressure, double sizeX, double sizeY);
    void dispatchMouse(const char* type, double x, double y, bool buttonDown);
    // Raises a mouse event on `target`; false when the target was destroyed meanwhile.
    bool dispatchMouseAt(InteractiveObject& target, const char* type, double x, double y, bool buttonDown);
    void dispatchSafely(NativeEvent& event);
    void showHoverCursor(const InteractiveObject& target);
    TextField* focusedInputField() const;
    void changed(TextField& field);
    void closeContextMenu();

    DeviceProfile mProfile;
    std::vector<std::shared_ptr<Stage3D>> mStage3Ds;
    int mStageWidth;
    int mStageHeight;
    std::optional<std::pair<int, int>> mPendingSize;
    std::uint32_t mColor = 0xFFFFFF;
    std::string mScaleMode = "showAll";
    std::string mAlign;
    std::vector<int> mTouches;
    std::optional<int> mPrimaryTouch;
    std::optional<int> mMouseFinger;
    bool mMouseDown = false;
    Point mPointer;
    Tracked mPressed;
    Tracked mFocus;
    std::shared_ptr<ContextMenuView> mContextMenu;
    bool mActive = true;
    bool mCloseRequested = false;
    bool mDrawsFrame = true;
    bool mRestRequested = false;
};

}  // namespace platform
