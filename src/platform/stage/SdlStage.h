#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/HangupSignal.h"
#include "platform/stage/DisplayConnectionLoss.h"
#include "platform/stage/Letterbox.h"
#include "platform/stage/NativeEventQueue.h"
#include "platform/stage/SdlGamepads.h"
#include "platform/stage/Stage.h"
#include "platform/stage/X11InputTimes.h"
#include "platform/system/Mouse.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class BitmapData;
class SdlWindowDevice;
class WindowSystemGeometry;

// The native stage in an SDL2 window: the device screen scaled to fit the desktop (never
// enlarged); stage coordinates are device pixels whatever the window's size. Resizing the window
// (down to a small minimum) scales the whole screen to fit it again, aspect kept, centred between
// bars of the stage colour; the stage's size stays and pointers map through the same scale, so no
// "resize" comes from the window. The window grows at most to the smaller of what its GL context
// draws whole and what the desktop (all its displays together) shows: a larger frame would take
// seconds and gigabytes on a software renderer, or end the process in its rasterizer, and could
// not be seen whole anyway. A window granted more is asked back to that size, and moved where it
// lies on the desktop if it would not (with no window manager it keeps its corner); meanwhile
// nothing is drawn into the window nor shown (said once in the trace), and the game goes on as in
// a hidden window. A window made smaller than its minimum is asked back to it likewise. A window
// outside its bounds is asked again, at most once a second, until it is back within them: a
// window manager may refuse an ask; a window asked back onto the desktop is asked there again
// likewise until it lies on it (its place read from its window system, as its size).
// F11 and Alt+Enter toggle full screen on the display the window is on (SDL's desktop full
// screen, which a window manager grants), the screen scaled to fit between bars as in any window;
// the keys do not reach the game. Whether the window is full screen is read back from its window
// system each time, so the keys toggle it from whatever state a window manager or the desktop left.
// A screen larger than the window's cap keeps the window as it is (said in the trace). While full
// screen the window is neither asked back nor moved; leaving it asks the window back to the size
// and place it had before the keys made it full screen (a full screen that the desktop entered is
// left to the window manager, which gives back its own). The window has the display's full pixel
// density: on a scaled desktop its units (those of pointer positions and of its size) are larger
// than the pixels the picture is drawn at.
// Fingers become touch events
// (SDL's mouse events made from fingers are dropped, the runtime's own mouse reporting of the
// primary finger stands in for them), the mouse becomes mouse events (a finger on a device without
// a cursor; the right button opens context menus), keys become the runtime's key codes (a held
// key repeats its key-down, as the runtime's do), game controllers' buttons and axes become
// gamepad events (SdlGamepads), SDL's text input (on only while an input field has the focus)
// becomes typed text, focus changes activate and deactivate the application, and Mouse's cursor shows in the
// window. SIGHUP, like SIGTERM and SIGINT (which SDL turns into its quit event, or
// TerminationSignals notes where it handles them), asks to close the window as its close button
// does; a lost connection to the X server has the application exit (DisplayConnectionLoss).
// Keys, text and the mouse on X11 arrive at the time their X server stamped them with as they came
// (X11InputTimes); every other event, and all of them under other video drivers, at the time SDL
// read it (at the start of a turn while the game steps), placed on the clock of real time, so
// that a run loop delivers it before the first step at or after that time: input read late acts
// late. The window shows a picture only when it changed
// (a frame presented, the display list changed, the window uncovered, resized or shown again);
// while it is hidden or minimised it shows nothing and rests (atRest). A wait for events ends at
// an event, at work posted to the main loop from another thread, at a signal that asks to close
// the window (looked for every tenth of a second) or when its time is up; with a controller
// plugged in, its input is looked for once a step, so that a resting window wakes no more often
// than that. Without OpenGL the stage still delivers input, and its Stage3D reports
// that no context is available. One window per process.
class SdlStage : public Stage {
public:
    // Throws Error when SDL's video cannot start or no window can be opened.
    explicit SdlStage(const DeviceProfile& profile, const std::string& title = "Quartz Meadow");
    ~SdlStage() override;

    bool processNativeEvents() override;
    bool processNativeEventsUntil(double time) override;
    void waitForNativeEvents(double milliseconds) override;
    void finishTurn() override;
    bool atRest() const noexcept override;
    void textInputWanted(bool wanted) override;
    double syncedRefreshRate() const override;
    void useVerticalSync(bool wanted) override;
    std::uint64_t framesShown() const override;

    // Window units (SDL's window coordinates) per stage pixel.
    double displayScale() const noexcept { return mView.scale(); }
    std::uint32_t windowID() const noexcept;
    // Names the window in its title bar and the desktop's task list.
    void setTitle(const std::string& title);
    // Asks for the window full screen on its display, or back at the size and place it had before,
    // unless its window manager shows it so already.
    void setFullScreen(bool fullScreen);
    // What the window shows now, at its pixel size (null without OpenGL, or while the window is
    // larger than it is drawn); with `rows` above 0, only the window's top rows, up to that many
    // (a bitmap cannot hold every window).
    std::shared_ptr<BitmapData> captureWindow(int rows = 0);

private:
    struct Window;

    SdlStage(const DeviceProfile& profile, std::shared_ptr<Window> window);
    static std::shared_ptr<Window> openWindow(const DeviceProfile& profile, const std::string& title);

    // Caps the window's size at what its context draws and the desktop shows, now.
    void limitWindowSize();
    // Fits the stage to the window's size as its window system has it, asking the window back
    // within its bounds.
    void fitWindow();
    // Asks the window system for this size, and for a place on the desktop, unless the last ask
    // was less than a second ago.
    void askBack(const WindowSystemGeometry& geometry, int width, int height);
    // Traces once, when the window becomes larger than its cap, that it is not drawn into.
    void traceOversize(int width, int height);
    // Moves the window, at this size, where needed, so that it lies within the desktop's bounds.
    void keepOnDesktop(const WindowSystemGeometry& geometry, int width, int height);
    // Full screen unless its window manager shows the window so, else back as it was.
    void toggleFullScreen();
    // Whether the window's display is no larger than the window's cap (said in the trace if not).
    bool screenFitsCap() const;
    // Takes the events SDL has received into mReceived, each at the time it arrived.
    void receiveEvents();
    // What follows the events delivered: the window refitted where SDL took a size for granted,
    // signals that ask to close it, the stage's resize.
    void afterEvents();
    void handle(const SDL_Event& event);
    void handleMouseButton(std::uint32_t type, std::uint8_t button, const Point& position);
    void handleWindowEvent(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);

    std::shared_ptr<Window> mWindow;
    HangupSignal mHangup;
    DisplayConnectionLoss mDisplayLoss;
    SdlGamepads mGamepads;
    // Made after the window opened: starting SDL's video stops the handing through it asks for.
    X11InputTimes mInputTimes;
    // Where the stage lies in the window, in window units.
    Letterbox mView;
    // The window's largest size, in window units.
    int mLargestWidth = 0;
    int mLargestHeight = 0;
    // Whether the window was outside its bounds when last fitted.
    bool mOutOfBounds = false;
    // When the window was last asked back within its bounds, on the installed clock.
    std::optional<double> mAskedBackAt;
    // Whether the window was asked back onto the desktop and has not lain on it since.
    bool mAskedOntoDesktop = false;
    // Whether the window was full screen when last fitted, as its window manager made it (a request
    // that none granted changes nothing).
    bool mFullScreen = false;
    // The window's place and size before the stage asked for full screen, in window units; none
    // while the window is full screen as the desktop made it.
    struct Place {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<Place> mWindowedPlace;
    bool mOversizeTraced = false;
    std::map<std::int64_t, int> mFingers;
    Mouse::CursorHandler mPreviousCursorHandler;
    bool mNeedsShow = true;
    // Whether the window is hidden or minimised: nothing of it shows.
    bool mHidden = false;
    // Whether a wait for events took a signal that asks to close the window.
    bool mCloseSignalled = false;
    NativeEventQueue mReceived;
};

}  // namespace platform
