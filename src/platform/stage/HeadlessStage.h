#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stage/NativeEventQueue.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/Stage.h"

namespace platform {

class BitmapData;
class HeadlessScreenDevice;

// A native stage without a window, driven by scripted input: tests and headless runs. Input is
// queued and delivered, in order, in the run loop's next native-event phase
// (processNativeEvents), as a window's would be; it arrives when it is scripted, on the clock of
// real time. Coordinates are stage pixels. GPU contexts come
// from a headless OpenGL device made on the first request (error 3702 when there is none), unless
// a provider is given (a recording context in unit tests); captureFrame shows what the screen
// shows.
class HeadlessStage : public Stage {
public:
    explicit HeadlessStage(const DeviceProfile& profile = DeviceProfile::named("iphone"),
                           Context3DProvider provider = nullptr);
    ~HeadlessStage() override;

    // A finger; ids are the touch point ids the events carry. A begin for a finger that is down,
    // or a move or end for one that is not, is ignored.
    void touchBegin(int touchPointID, double x, double y, double pressure = 1.0, double sizeX = 1.0,
                    double sizeY = 1.0);
    void touchMove(int touchPointID, double x, double y, double pressure = 1.0, double sizeX = 1.0, double sizeY = 1.0);
    void touchEnd(int touchPointID, double x, double y, double pressure = 1.0, double sizeX = 1.0, double sizeY = 1.0);
    // The mouse's primary button and pointer (a finger on a device without a cursor).
    void mouseDown(double x, double y);
    void mouseMove(double x, double y);
    void mouseUp(double x, double y);
    void mouseLeave();
    // The right button pressed at (x, y): opens a context menu where the device has a cursor.
    void rightClick(double x, double y);
    void keyDown(const NativeKeyboardEvent::Key& key);
    void keyUp(const NativeKeyboardEvent::Key& key);
    // A game controller's button going down or up, or its axis moved (GamepadAxis gives the ranges).
    void gamepadButton(std::int32_t controller, GamepadButton button, bool down);
    void gamepadAxis(std::int32_t controller, GamepadAxis axis, double value);
    // Text typed on the keyboard (UTF-8), for the focused input field.
    void typeText(std::string text);
    // The window would now show width x height stage pixels.
    void resize(int width, int height);
    // The window gains or loses the focus (the application is active at the start).
    void setFocus(bool focused);
    void close();

    bool processNativeEvents() override;
    bool processNativeEventsUntil(double time) override;

    // The screen as it shows now: the last frame presented through this stage's GL contexts (the
    // stage colour before any), with the native display list drawn over it; stage-sized, opaque.
    std::shared_ptr<BitmapData> captureFrame();

private:
    struct DeviceSlot;

    HeadlessStage(const DeviceProfile& profile, Context3DProvider provider, std::shared_ptr<DeviceSlot> slot);
    static Context3DProvider glProvider(const std::shared_ptr<DeviceSlot>& slot);
    void queue(NativeEventQueue::Delivery input, bool changesPicture = true);

    std::shared_ptr<DeviceSlot> mDevice;
    NativeEventQueue mInput;
};

}  // namespace platform
