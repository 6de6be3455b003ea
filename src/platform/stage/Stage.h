#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/Stage3D.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/system/DeviceProfile.h"

namespace platform {

// The native stage: the device screen in pixels (full-screen size from the device profile), the
// root of the native display list, one Stage3D whose contexts draw the GPU view under that list,
// and the source of the application's input and frame events:
// - "enterFrame" once per turn of the run loop;
// - "touchBegin"/"touchMove"/"touchEnd" (NativeTouchEvent) per finger, while Multitouch's input
//   mode is "touchPoint"; the primary finger is also reported as the mouse;
// - "mouseDown"/"mouseMove"/"mouseUp" (NativeMouseEvent) and "mouseLeave" (a NativeEvent) for the
//   mouse. On a device without a cursor a real mouse acts as a finger (pressed only);
// - "keyDown"/"keyUp" (NativeKeyboardEvent, cancelable);
// - "resize" (a NativeEvent; the new size is the stage's stageWidth/stageHeight), at most once per
//   turn however many size changes the turn brought, and only when the size changed;
// - window focus changes, as "activate"/"deactivate" on the NativeApplication.
// An error escaping a listener is traced and the stage goes on. Implementations: SdlStage (a
// window) and HeadlessStage (scripted input). Main thread only.
class Stage : public DisplayObjectContainer {
public:
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";

    ~Stage() override;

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

    // The run loop's phases (see RunLoop): deliver pending input and window events; raise
    // "enterFrame"; show what the turn changed.
    virtual void processNativeEvents() = 0;
    void dispatchEnterFrame();
    virtual void finishTurn() {}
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
    // Remembers a new stage size; dispatchPendingResize applies the latest one.
    void requestResize(int width, int height) noexcept;
    void dispatchPendingResize();
    void changeFocus(bool active);
    void requestClose() noexcept { mCloseRequested = true; }

private:
    enum class TouchPhase { Begin, Move, End };

    void touch(TouchPhase phase, int touchPointID, double x, double y, double pressure, double sizeX, double sizeY);
    void dispatchMouse(const char* type, double x, double y, bool buttonDown);
    void dispatchSafely(NativeEvent& event);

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
    bool mActive = true;
    bool mCloseRequested = false;
};

}  // namespace platform
