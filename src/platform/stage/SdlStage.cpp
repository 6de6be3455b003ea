#include "platform/stage/SdlStage.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/FrameSteps.h"
#include "platform/app/MainLoop.h"
#include "platform/app/TerminationSignals.h"
#include "platform/app/Trace.h"
#include "platform/gpu/GlContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/SdlKeyMap.h"
#include "platform/stage/SdlWindowDevice.h"
#include "platform/stage/WindowIdentity.h"
#include "platform/stage/WindowSystemGeometry.h"
#include "platform/system/MouseCursor.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// The share of the desktop's usable area the device screen may take (window frames need room).
constexpr double DESKTOP_SHARE = 0.95;
// The smallest window, in window units, unless the first one is smaller: room enough for the
// screen's buttons to be told apart and hit.
constexpr int MINIMUM_WIDTH = 240;
constexpr int MINIMUM_HEIGHT = 320;
// A window size without a limit: neither the desktop nor a GL context is known.
constexpr int NO_LIMIT = std::numeric_limits<int>::max();
// A window outside its bounds is asked back at most this often, in milliseconds: a window manager
// that refuses is asked again, not flooded.
constexpr double ASK_BACK_INTERVAL_MS = 1000;

// The smallest rectangle holding every display, in window units; empty when SDL knows none.
SDL_Rect desktopBounds() {
    SDL_Rect desktop{0, 0, 0, 0};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0) SDL_UnionRect(&desktop, &bounds, &desktop);
    }
    return desktop;
}

// The context counts pixels, the window its own units (fewer on a high-density display).
double windowUnitsPerPixel(SDL_Window* window) {
    int units = 0;
    int pixels = 0;
    int ignored = 0;
    SDL_GetWindowSize(window, &units, &ignored);
    SDL_GL_GetDrawableSize(window, &pixels, &ignored);
    return pixels > 0 ? static_cast<double>(units) / pixels : 1.0;
}

// Whether a window of this geometry lies whole within the desktop's bounds (any window does when
// SDL knows no display).
bool liesOnDesktop(const WindowSystemGeometry& geometry) {
    const SDL_Rect desktop = desktopBounds();
    const SDL_Rect window{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
    SDL_Rect shown;
    return SDL_RectEmpty(&desktop) || (SDL_IntersectRect(&window, &desktop, &shown) && SDL_RectEquals(&shown, &window));
}

// F11, and Enter with Alt held, toggle full screen.
bool isFullScreenKey(const SDL_Keysym& key) {
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

// Events older than this on SDL's clock were stamped by a clock that wrapped or moved: they are
// taken as arriving now.
constexpr Uint32 MAX_EVENT_AGE_MS = 60000;
// How often a wait for events looks for signals that ask to close the window, which wake no wait,
// in milliseconds: often enough to answer at once, seldom enough to cost nothing.
constexpr double SIGNAL_LOOK_MS = 100.0;

// Whether a joystick is plugged in: SDL then looks for its input every millisecond in its own wait
// for events, and reads it only when it looks for events.
bool joysticksPlugged() { return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0; }

// SDL's wait for an event, up to `milliseconds`; true at an event. The wait leaves the mark of a
// poll's end in SDL's queue, behind which the events pushed afterwards would wait for a later poll:
// the mark goes.
bool waitForEvent(double milliseconds) {
    const bool woken = SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(milliseconds))) == 1;
    SDL_FlushEvent(SDL_POLLSENTINEL);
    return woken;
}

// Sleeps up to `milliseconds`, then looks at SDL's queue; true at once when work is posted to the
// main loop from another thread, else whether SDL has an event.
bool waitForWorkThenLook(double milliseconds) {
    if (MainLoop::waitForPosted(milliseconds)) return true;
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

// The event that wakes a wait for events when work is posted to the main loop from another thread.
Uint32 wakeUpEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

void wakeUpMainThread() {
    SDL_Event event{};
    event.type = wakeUpEventType();
    SDL_PushEvent(&event);
}

SDL_SystemCursor systemCursorFor(const std::string& name) {
    if (name == MouseCursor::BUTTON || name == MouseCursor::HAND) return SDL_SYSTEM_CURSOR_HAND;
    if (name == MouseCursor::IBEAM) return SDL_SYSTEM_CURSOR_IBEAM;
    return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

// The window and what lives with it; shared with the Stage3D's provider and the cursor handler.
struct SdlStage::Window {
    std::shared_ptr<SDL_Window> window;
    std::shared_ptr<SdlWindowDevice> device;
    std::map<SDL_SystemCursor, SDL_Cursor*> cursors;
    bool openGL = false;

    ~Window() {
        for (const auto& [id, cursor] : cursors) SDL_FreeCursor(cursor);
    }

    void showCursor(const std::string& name) {
        const SDL_SystemCursor id = systemCursorFor(name);
        auto found = cursors.find(id);
        if (found == cursors.end()) found = cursors.emplace(id, SDL_CreateSystemCursor(id)).first;
        if (found->second) SDL_SetCursor(found->second);
    }
};

std::shared_ptr<SdlStage::Window> SdlStage::openWindow(const DeviceProfile& profile, const std::string& title) {
    WindowIdentity::nameBeforeVideoStarts();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw Error(std::string("Cannot start SDL video: ") + SDL_GetError());
    double scale = 1.0;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        scale = std::min({1.0, DESKTOP_SHARE * usable.w / profile.fullScreenWidth,
                          DESKTOP_SHARE * usable.h / profile.fullScreenHeight});
    }
    const int width = std::max(1, static_cast<int>(std::lround(profile.fullScreenWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(profile.fullScreenHeight * scale)));
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    auto window = std::make_shared<Window>();
    window->openGL = true;
    // At the display's full pixel density: on a scaled desktop the window's units are larger than
    // its pixels, and the picture is drawn at the pixels' size, not enlarged by the compositor.
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* made = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        flags | SDL_WINDOW_OPENGL);
    if (!made) {
        window->openGL = false;
        made = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    }
    if (!made) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("Cannot open a window: " + reason);
    }
    window->window = std::shared_ptr<SDL_Window>(made, [](SDL_Window* closing) {
        SDL_DestroyWindow(closing);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    });
    SDL_SetWindowMinimumSize(made, std::min(width, MINIMUM_WIDTH), std::min(height, MINIMUM_HEIGHT));
    WindowIdentity::showIcon(made);
    return window;
}

SdlStage::SdlStage(const DeviceProfile& profile, const std::string& title)
    : SdlStage(profile, openWindow(profile, title)) {}

SdlStage::SdlStage(const DeviceProfile& profile, std::shared_ptr<Window> window)
    : Stage(
          profile,
          [window](const std::string& /*renderMode*/, const std::string& contextProfile) -> std::shared_ptr<Context3D> {
              if (!window->device) return nullptr;
              return std::make_shared<GlContext3D>(window->device, contextProfile);
          }),
      mWindow(std::move(window)),
      mGamepads([this](std::int32_t controller, GamepadButton button, bool down) {
                    pressGamepadButton(controller, button, down);
                },
                [this](std::int32_t controller, GamepadAxis axis, double value) {
                    moveGamepadAxis(controller, axis, value);
                }) {
    if (mWindow->openGL) mWindow->device = SdlWindowDevice::create(mWindow->window, *this);
    limitWindowSize();
    fitWindow();
    mPreviousCursorHandler = Mouse::setCursorHandler([weak = std::weak_ptr<Window>(mWindow)](const std::string& name) {
        if (const auto owner = weak.lock()) owner->showCursor(name);
    });
    mWindow->showCursor(Mouse::shownCursor());
    // SDL starts with text input on; it is wanted only while an input field has the focus.
    SDL_StopTextInput();
    wakeUpEventType();
    MainLoop::setWakeUp(&wakeUpMainThread);
}

SdlStage::~SdlStage() {
    MainLoop::setWakeUp(nullptr);
    Mouse::setCursorHandler(std::move(mPreviousCursorHandler));
    if (mWindow->device) mWindow->device->detachStage();
}

std::uint32_t SdlStage::windowID() const noexcept { return SDL_GetWindowID(mWindow->window.get()); }

void SdlStage::setTitle(const std::string& title) { SDL_SetWindowTitle(mWindow->window.get(), title.c_str()); }

bool SdlStage::processNativeEvents() {
    receiveEvents();
    const bool changesPicture = mReceived.deliverAll();
    afterEvents();
    return changesPicture;
}

bool SdlStage::processNativeEventsUntil(double time) {
    receiveEvents();
    const bool changesPicture = mReceived.deliverUntil(time);
    afterEvents();
    return changesPicture;
}

void SdlStage::receiveEvents() {
    // SDL stamps each event with its ticks when it read it, and an X server its input with the time
    // it came: the age of the event places it on the clock of real time.
    const double now = Clock::realTime().milliseconds();
    // SDL's poll ends at the end-of-poll mark that a wait for events leaves in the queue, before the
    // events that came after the wait: the queue is read whole instead.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event.type == wakeUpEventType() || mInputTimes.note(event)) continue;
        const Uint32 readAge = SDL_GetTicks() - event.common.timestamp;
        const Uint32 age = mInputTimes.age(event, readAge).value_or(readAge);
        const double arrival = age > MAX_EVENT_AGE_MS ? now : now - age;
        mReceived.push(arrival, [this, event] { handle(event); }, event.type != SDL_MOUSEMOTION);
    }
}

void SdlStage::afterEvents() {
    // SDL tells no size that it takes for granted: the window is looked at again.
    if (mOutOfBounds) fitWindow();
    if (std::exchange(mCloseSignalled, false) || HangupSignal::take() || TerminationSignals::take()) requestClose();
    dispatchPendingResize();
}

// Without a joystick, SDL's wait sleeps on the window system's connection, woken by an event or by
// work posted (MainLoop's wake-up pushes an event). With one, SDL's own wait would wake a thousand
// times a second to look for its input: the stage sleeps until work is posted instead, and looks at
// SDL's queue once a step. Either wait is cut into slices, after each of which signals are looked
// for.
void SdlStage::waitForNativeEvents(double milliseconds) {
    using Milliseconds = std::chrono::duration<double, std::milli>;
    const auto end = std::chrono::steady_clock::now() + Milliseconds(std::max(0.0, milliseconds));
    while (mReceived.empty() && !mCloseSignalled) {
        const double left = Milliseconds(end - std::chrono::steady_clock::now()).count();
        if (left <= 0.0) return;
        const bool woken = joysticksPlugged() ? waitForWorkThenLook(std::min(left, FrameSteps::STEP_MILLISECONDS))
                                              : waitForEvent(std::min(left, SIGNAL_LOOK_MS));
        if (woken) return;
        mCloseSignalled = HangupSignal::take() || TerminationSignals::take();
    }
}

bool SdlStage::atRest() const noexcept { return Stage::atRest() || mHidden; }

void SdlStage::textInputWanted(bool wanted) {
    if (wanted) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlStage::finishTurn() {
    const auto& device = mWindow->device;
    // A window larger than its limit is shown again once it is back within it. An unchanged
    // picture is not shown again.
    if (!device || mHidden) return;
    if (mNeedsShow || device->overlayOutdated()) mNeedsShow = !device->show();
}

double SdlStage::syncedRefreshRate() const {
    return mWindow->device ? mWindow->device->syncedRefreshRate() : 0.0;
}

void SdlStage::useVerticalSync(bool wanted) {
    if (mWindow->device) mWindow->device->useVerticalSync(wanted);
}

std::uint64_t SdlStage::framesShown() const { return mWindow->device ? mWindow->device->framesShown() : 0; }

std::shared_ptr<BitmapData> SdlStage::captureWindow(int rows) {
    const auto& device = mWindow->device;
    if (!device) return nullptr;
    int width = 0;
    int height = 0;
    device->drawableSize(width, height);
    if (rows > 0) height = std::min(height, rows);
    auto picture = std::make_shared<BitmapData>(std::max(1, width), std::max(1, height), false);
    return device->show(picture.get()) ? picture : nullptr;
}

void SdlStage::limitWindowSize() {
    SDL_Window* window = mWindow->window.get();
    const SDL_Rect desktop = desktopBounds();
    int width = SDL_RectEmpty(&desktop) ? NO_LIMIT : desktop.w;
    int height = SDL_RectEmpty(&desktop) ? NO_LIMIT : desktop.h;
    const auto& device = mWindow->device;
    const double unitsPerPixel = windowUnitsPerPixel(window);
    if (device) {
        const int drawable = static_cast<int>(device->largestSide() * unitsPerPixel);
        width = std::min(width, drawable);
        height = std::min(height, drawable);
    }
    int minimumWidth = 0;
    int minimumHeight = 0;
    SDL_GetWindowMinimumSize(window, &minimumWidth, &minimumHeight);
    mLargestWidth = std::max(width, minimumWidth);
    mLargestHeight = std::max(height, minimumHeight);
    if (mLargestWidth == NO_LIMIT) return;
    SDL_SetWindowMaximumSize(window, mLargestWidth, mLargestHeight);
    if (device) {
        device->limitWindowSize(static_cast<int>(mLargestWidth / unitsPerPixel),
                                static_cast<int>(mLargestHeight / unitsPerPixel));
    }
}

void SdlStage::fitWindow() {
    SDL_Window* window = mWindow->window.get();
    const WindowSystemGeometry geometry(window);
    int minimumWidth = 0;
    int minimumHeight = 0;
    SDL_GetWindowMinimumSize(window, &minimumWidth, &minimumHeight);
    // The window system may grant a size beyond the window's bounds (no window manager, or one
    // that ignores them): the window is asked back within them, and onto the desktop where it was
    // asked there, until it lies there. Full screen is sized and placed by the window manager.
    const int width = std::clamp(geometry.width(), minimumWidth, mLargestWidth);
    const int height = std::clamp(geometry.height(), minimumHeight, mLargestHeight);
    if (mAskedOntoDesktop && liesOnDesktop(geometry)) mAskedOntoDesktop = false;
    mFullScreen = geometry.fullScreen();
    mOutOfBounds = !mFullScreen && (width != geometry.width() || height != geometry.height() || mAskedOntoDesktop);
    // A full screen that the desktop entered is left to its window manager, which keeps the place
    // the window had before.
    if (mFullScreen && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) mWindowedPlace.reset();
    if (mOutOfBounds) askBack(geometry, width, height);
    traceOversize(geometry.width(), geometry.height());
    // What is drawn: the window as it is, while no larger than its largest size.
    const int shownWidth = std::min(geometry.width(), mLargestWidth);
    const int shownHeight = std::min(geometry.height(), mLargestHeight);
    mView = Letterbox(stageWidth(), stageHeight(), shownWidth, shownHeight);
    if (const auto& device = mWindow->device) {
        const double unitsPerPixel = windowUnitsPerPixel(window);
        device->fitWindow(static_cast<int>(geometry.width() / unitsPerPixel),
                          static_cast<int>(geometry.height() / unitsPerPixel));
    }
    mNeedsShow = true;
}

void SdlStage::askBack(const WindowSystemGeometry& geometry, int width, int height) {
    const double now = Clock::realTime().milliseconds();
    // A clock installed since may read earlier than the last ask.
    if (mAskedBackAt && now >= *mAskedBackAt && now < *mAskedBackAt + ASK_BACK_INTERVAL_MS) return;
    mAskedBackAt = now;
    // SDL takes a window it asked full screen for as full screen, granted or not, and then passes
    // over the sizes and places asked of it: a request that no window manager granted is withdrawn.
    SDL_Window* window = mWindow->window.get();
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window, 0);
    if (width != geometry.width() || height != geometry.height()) {
        SDL_SetWindowSize(window, width, height);
    }
    keepOnDesktop(geometry, width, height);
}

void SdlStage::traceOversize(int width, int height) {
    const bool oversized = width > mLargestWidth || height > mLargestHeight;
    if (oversized && !mOversizeTraced) {
        trace("[platform] The window is " + std::to_string(width) + " x " + std::to_string(height) +
              ", larger than the " + std::to_string(mLargestWidth) + " x " + std::to_string(mLargestHeight) +
              " it can be drawn at: nothing is drawn into it until it is smaller");
    }
    mOversizeTraced = oversized;
}

void SdlStage::keepOnDesktop(const WindowSystemGeometry& geometry, int width, int height) {
    const SDL_Rect desktop = desktopBounds();
    if (SDL_RectEmpty(&desktop)) return;
    const int x = geometry.x();
    const int y = geometry.y();
    const int left = std::clamp(x, desktop.x, std::max(desktop.x, desktop.x + desktop.w - width));
    const int top = std::clamp(y, desktop.y, std::max(desktop.y, desktop.y + desktop.h - height));
    if (left == x && top == y) return;
    SDL_SetWindowPosition(mWindow->window.get(), left, top);
    mAskedOntoDesktop = true;
}

void SdlStage::setFullScreen(bool fullScreen) {
    SDL_Window* window = mWindow->window.get();
    const WindowSystemGeometry geometry(window);
    if (fullScreen == geometry.fullScreen()) return;
    if (fullScreen) {
        if (!screenFitsCap()) return;
        mWindowedPlace = Place{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
    }
    // SDL holds full screen as it last asked for it, and passes over an ask for what it holds: a
    // window manager or a desktop may have changed the window since, so SDL is first told what the
    // window is now (an ask the window manager finds granted already).
    const bool heldBySdl = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (heldBySdl == fullScreen) SDL_SetWindowFullscreen(window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        trace(std::string("[platform] The window cannot change to or from full screen: ") + SDL_GetError());
        return;
    }
    // Back at the size and place it had, whether or not the window manager remembers them.
    if (!fullScreen && mWindowedPlace) {
        SDL_SetWindowSize(window, mWindowedPlace->width, mWindowedPlace->height);
        SDL_SetWindowPosition(window, mWindowedPlace->x, mWindowedPlace->y);
    }
    fitWindow();
}

void SdlStage::toggleFullScreen() { setFullScreen(!WindowSystemGeometry(mWindow->window.get()).fullScreen()); }

bool SdlStage::screenFitsCap() const {
    SDL_Rect screen;
    const int display = SDL_GetWindowDisplayIndex(mWindow->window.get());
    if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) {
        trace(std::string("[platform] The window stays as it is: its screen is not known: ") + SDL_GetError());
        return false;
    }
    if (screen.w <= mLargestWidth && screen.h <= mLargestHeight) return true;
    trace("[platform] The window stays as it is: its screen, " + std::to_string(screen.w) + " x " +
          std::to_string(screen.h) + ", is larger than the " + std::to_string(mLargestWidth) + " x " +
          std::to_string(mLargestHeight) + " it can be drawn at");
    return false;
}

void SdlStage::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: requestClose(); break;
        case SDL_WINDOWEVENT: handleWindowEvent(event); break;
        case SDL_DISPLAYEVENT:
            limitWindowSize();
            fitWindow();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            handleMouseButton(event.type, event.button.button, mView.toScreen(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                const Point position = mView.toScreen(event.motion.x, event.motion.y);
                moveMouse(position.x, position.y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(event); break;
        case SDL_TEXTINPUT: enterText(event.text.text); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (isFullScreenKey(event.key.keysym)) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullScreen();
                break;
            }
            pressKey(SdlKeyMap::keyFor(event.key.keysym.sym, event.key.keysym.mod), event.type == SDL_KEYDOWN);
            break;
        default: mGamepads.handle(event); break;
    }
}

void SdlStage::handleMouseButton(std::uint32_t type, std::uint8_t button, const Point& position) {
    if (button == SDL_BUTTON_RIGHT && type == SDL_MOUSEBUTTONDOWN) openContextMenu(position.x, position.y);
    if (button != SDL_BUTTON_LEFT) return;
    if (type == SDL_MOUSEBUTTONDOWN) {
        pressMouse(position.x, position.y);
    } else {
        releaseMouse(position.x, position.y);
    }
}

void SdlStage::handleWindowEvent(const SDL_Event& event) {
    // A window closed before this one was made may still have events waiting.
    const bool ours = event.window.windowID == windowID();
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: fitWindow(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (ours) mHidden = false;
            mNeedsShow = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (ours) mHidden = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: changeFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: changeFocus(false); break;
        case SDL_WINDOWEVENT_LEAVE: leaveStage(); break;
        case SDL_WINDOWEVENT_CLOSE: requestClose(); break;
        default: break;
    }
}

void SdlStage::handleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    // Finger positions are fractions of the window.
    const Point position = mView.toScreen(finger.x * mView.windowWidth(), finger.y * mView.windowHeight());
    const double x = position.x;
    const double y = position.y;
    const double pressure = finger.pressure;
    if (event.type == SDL_FINGERDOWN) {
        if (mFingers.count(finger.fingerId)) return;
        const int id = unusedTouchPointID();
        mFingers[finger.fingerId] = id;
        beginTouch(id, x, y, pressure, 1.0, 1.0);
        return;
    }
    const auto found = mFingers.find(finger.fingerId);
    if (found == mFingers.end()) return;
    const int id = found->second;
    if (event.type == SDL_FINGERMOTION) {
        moveTouch(id, x, y, pressure, 1.0, 1.0);
    } else {
        mFingers.erase(found);
        endTouch(id, x, y, pressure, 1.0, 1.0);
    }
}

}  // namespace platform
