#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ManualClock.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/RunLoop.h"
#include "platform/display/Shape.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/SoftwareGlDriver.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/NativeGamepadEvent.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "platform/stage/SdlStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "support/GlTestDevice.h"
#include "support/ManualRealTime.h"
#include "support/ManualTime.h"
#include "support/ResizableWindows.h"
#include "support/TraceCapture.h"
#include "support/VirtualController.h"
#include "support/WindowManagerRequests.h"

namespace {

using platform::NativeEvent;
using platform::NativeEventDispatcher;
using platform::SdlStage;
using platform::Stage;

// One window for the whole process (SDL's offscreen driver in tests): a desktop device with a
// cursor, multitouch in touch-point mode.
class SdlStageGlTest : public ::testing::Test {
protected:
    static constexpr const char* RECORDED[] = {"touchBegin", "touchMove", "touchEnd", "mouseDown", "mouseMove",
                                               "mouseUp",    "keyDown",   "keyUp",    "mouseLeave", "resize"};

    static void SetUpTestSuite() {
        platform::SoftwareGlDriver::keepLoaded();
        // Under SDL's offscreen driver the window's GL is EGL, as the headless GL tests' is: their
        // EGL display is kept alive beside it. On X11 the window's GL is GLX, as the game's, and a
        // thread with an EGL context current may make no GLX context current.
        if (!testsupport::windowsOnX11()) testsupport::sharedGlDevice();
        platform::DeviceProfile::named("desktop").apply();
        platform::Multitouch::setInputMode(platform::MultitouchInputMode::TOUCH_POINT);
        sStage = std::make_shared<SdlStage>(platform::DeviceProfile::named("desktop"), "test");
    }
    static void TearDownTestSuite() {
        sStage.reset();
        platform::DeviceProfile::named("iphone").apply();
        platform::Multitouch::setInputMode(platform::MultitouchInputMode::GESTURE);
    }

    void SetUp() override {
        ASSERT_TRUE(sStage) << "the window opens under SDL's offscreen driver";
        sStage->processNativeEvents();  // whatever the window reported when it opened
        mRecorder = NativeEventDispatcher::NativeListener::of([this](NativeEvent& event) { record(event); });
        for (const char* type : RECORDED) sStage->addEventListener(type, mRecorder);
    }
    void TearDown() override {
        if (!sStage) return;
        for (const char* type : RECORDED) sStage->removeEventListener(type, mRecorder);
    }

    // The stage's SDL window.
    static SDL_Window* window() { return SDL_GetWindowFromID(sStage->windowID()); }

    static void push(SDL_Event event) {
        if (event.type == SDL_WINDOWEVENT) event.window.windowID = sStage->windowID();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float pressure) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        event.tfinger.pressure = pressure;
        return event;
    }
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.which = which;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    static SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

    void record(NativeEvent& event) {
        std::string line = event.type();
        if (auto* touch = dynamic_cast<platform::NativeTouchEvent*>(&event)) {
            line += " " + std::to_string(touch->touchPointID());
            positions.emplace_back(touch->stageX(), touch->stageY());
            pressures.push_back(touch->pressure());
        } else if (auto* mouse = dynamic_cast<platform::NativeMouseEvent*>(&event)) {
            positions.emplace_back(mouse->stageX(), mouse->stageY());
        } else if (auto* key = dynamic_cast<platform::NativeKeyboardEvent*>(&event)) {
            line += " " + std::to_string(key->keyCode()) + " " + std::to_string(key->charCode());
        } else if (event.type() == Stage::RESIZE) {
            line += " " + std::to_string(sStage->stageWidth()) + "x" + std::to_string(sStage->stageHeight());
        }
        events.push_back(line);
    }

    static std::shared_ptr<SdlStage> sStage;
    NativeEventDispatcher::NativeListener mRecorder;
    std::vector<std::string> events;
    std::vector<std::pair<double, double>> positions;
    std::vector<double> pressures;
};

std::shared_ptr<SdlStage> SdlStageGlTest::sStage;

// How many times the calling thread has given up its core to sleep (its voluntary context switches).
long sleepsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST_F(SdlStageGlTest, TheWindowIsTheDeviceScreenScaledToFitTheDesktop) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_LE(sStage->displayScale(), 1.0);
    EXPECT_NEAR(width, 750 * sStage->displayScale(), 1.0);
    EXPECT_NEAR(height, 1334 * sStage->displayScale(), 1.0);
    EXPECT_EQ(sStage->stageWidth(), 750) << "stage coordinates are device pixels";
    EXPECT_EQ(sStage->stageHeight(), 1334);
}

TEST_F(SdlStageGlTest, FingersBecomeTouchesInStagePixelsAndSdlsMouseCopiesOfThemAreDropped) {
    push(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f, 0.7f));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    push(finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f, 1.0f));
    push(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f, 0.7f));
    push(finger(SDL_FINGERUP, 77, 0.5f, 0.5f, 0.0f));
    push(mouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
    push(finger(SDL_FINGERUP, 78, 0.1f, 0.1f, 1.0f));
    sStage->processNativeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"touchBegin 1", "mouseDown", "touchBegin 2", "touchMove 1", "mouseMove",
                                                "touchEnd 1", "mouseUp", "touchEnd 2"}))
        << "the primary finger is the runtime's mouse; SDL's own mouse events from fingers are dropped";
    ASSERT_EQ(positions.size(), 8u);
    EXPECT_NEAR(positions[0].first, 375.0, 1.0);
    EXPECT_NEAR(positions[0].second, 333.5, 1.0);
    EXPECT_NEAR(positions[2].first, 75.0, 1.0);
    EXPECT_NEAR(positions[3].second, 667.0, 1.0);
    EXPECT_NEAR(pressures[0], 0.7, 1e-6);
}

TEST_F(SdlStageGlTest, TheMouseArrivesInStagePixelsAndLeavingTheWindowIsReported) {
    const double scale = sStage->displayScale();
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 41, 73));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 82;
    motion.motion.y = 146;
    push(motion);
    push(mouseButton(SDL_MOUSEBUTTONUP, 82, 146));
    push(windowEvent(SDL_WINDOWEVENT_LEAVE));
    sStage->processNativeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"mouseDown", "mouseMove", "mouseUp", "mouseLeave"}));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_DOUBLE_EQ(positions[0].first, 41 / scale);
    EXPECT_DOUBLE_EQ(positions[0].second, 73 / scale);
    EXPECT_DOUBLE_EQ(positions[2].first, 82 / scale);
}

TEST_F(SdlStageGlTest, KeysGetTheRuntimesKeyCodes) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.mod = KMOD_LSHIFT;
    push(key);
    key.type = SDL_KEYUP;
    push(key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LCTRL;
    key.key.keysym.mod = KMOD_LCTRL;
    push(key);
    sStage->processNativeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"keyDown 65 65", "keyUp 65 65", "keyDown 17 0"}));
}

// Game controllers report their buttons and axes, each with the controller's id: one plugged in
// before the window opens and one plugged in while it is open, the stick's axis scaled to -1..1 (of
// SDL's -32768..32767);
// buttons beyond the common layout are not reported, and a controller pulled out lets go of its
// buttons and brings its axes back to rest.
TEST(SdlStageGamepads, ControllersReportTheirButtonsAndAxesAndLetGoOfThemWhenPulledOut) {
    using testsupport::VirtualController;
    static constexpr const char* BUTTONS[] = {"South",        "East",          "West",   "North",    "Back",
                                              "Guide",        "Start",         "LeftStick", "RightStick",
                                              "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft",
                                              "DPadRight"};
    platform::SoftwareGlDriver::keepLoaded();
    if (!testsupport::windowsOnX11()) testsupport::sharedGlDevice();
    VirtualController early;
    const auto stage = std::make_shared<SdlStage>(platform::DeviceProfile::named("desktop"), "test");
    VirtualController late;
    std::vector<std::string> inputs;
    const auto recorder = NativeEventDispatcher::NativeListener::of([&](NativeEvent& event) {
        const auto& pad = dynamic_cast<const platform::NativeGamepadEvent&>(event);
        std::string input = pad.controller() == early.instanceID() ? "early " : "late ";
        if (event.type() == platform::NativeGamepadEvent::AXIS_MOVE) {
            char value[16];
            std::snprintf(value, sizeof value, "%.5f", pad.value());
            input += "axis " + std::to_string(static_cast<int>(pad.axis())) + " " + value;
        } else {
            input += BUTTONS[static_cast<int>(pad.button())];
            input += event.type() == platform::NativeGamepadEvent::BUTTON_DOWN ? " down" : " up";
        }
        inputs.push_back(input);
    });
    for (const char* type : {platform::NativeGamepadEvent::BUTTON_DOWN, platform::NativeGamepadEvent::BUTTON_UP,
                             platform::NativeGamepadEvent::AXIS_MOVE}) {
        stage->addEventListener(type, recorder);
    }
    stage->processNativeEvents();

    const int leftY = static_cast<int>(platform::GamepadAxis::LeftY);
    const std::string lateStick = "late axis " + std::to_string(leftY) + " ";
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> inputs;
    };
    const Step steps[] = {
        {"D-pad up", [&] { early.press(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }, {"early DPadUp down"}},
        {"the other's stick up", [&] { late.moveStick(-16384); }, {lateStick + "-0.50002"}},
        {"D-pad up let go", [&] { early.press(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }, {"early DPadUp up"}},
        {"the stick fully up", [&] { late.moveStick(-32768); }, {lateStick + "-1.00000"}},
        {"the west button", [&] { late.press(SDL_CONTROLLER_BUTTON_X, true); }, {"late West down"}},
        {"Start", [&] { early.press(SDL_CONTROLLER_BUTTON_START, true); }, {"early Start down"}},
        {"a button beyond the layout", [&] { late.press(SDL_CONTROLLER_BUTTON_MISC1, true); }, {}},
        {"pulled out holding the stick up and the west button",
         [&] { late.unplug(); },
         {"late West up", lateStick + "0.00000"}},
        {"the one left still works", [&] { early.press(SDL_CONTROLLER_BUTTON_START, false); }, {"early Start up"}},
    };
    for (const Step& step : steps) {
        inputs.clear();
        step.act();
        stage->processNativeEvents();
        std::sort(inputs.begin(), inputs.end());
        EXPECT_EQ(inputs, step.inputs) << step.what;
    }
}

TEST_F(SdlStageGlTest, FocusChangesDeactivateAndActivateTheApplication) {
    const auto previous = platform::NativeApplication::nativeApplication();
    const auto application = std::make_shared<platform::NativeApplication>();
    platform::NativeApplication::setNativeApplication(application);
    std::vector<std::string> activation;
    const auto listener =
        NativeEventDispatcher::NativeListener::of([&](NativeEvent& e) { activation.push_back(e.type()); });
    application->addEventListener(platform::NativeApplication::ACTIVATE, listener);
    application->addEventListener(platform::NativeApplication::DEACTIVATE, listener);
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    sStage->processNativeEvents();
    EXPECT_EQ(activation, (std::vector<std::string>{"deactivate", "activate"}));
    platform::NativeApplication::setNativeApplication(previous);
}

// The device screen scaled to fit the window, aspect kept, centred between bars of the stage colour;
// the stage keeps its size (no "resize") and the pointer maps through the same scale.
TEST_F(SdlStageGlTest, AResizedWindowShowsTheWholeScreenCentredAndThePointerMapsThroughTheSameScale) {
    if (!testsupport::windowSurfacesFollowTheirSize()) GTEST_SKIP() << "the window's surface keeps its first size";
    int openedWidth = 0;
    int openedHeight = 0;
    SDL_GetWindowSize(window(), &openedWidth, &openedHeight);
    auto corner = std::make_shared<platform::Shape>();
    corner->graphics().beginFill(0x0000FF);
    corner->graphics().drawRect(0, 0, 750, 100);
    sStage->addChild(corner);
    sStage->setColor(0x00FF00);
    const struct {
        int width;
        int height;
    } sizes[] = {{500, 700}, {1200, 800}, {400, 1334}};
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.width) + " x " + std::to_string(size.height);
        const double scale = std::min(size.width / 750.0, size.height / 1334.0);
        const double left = (size.width - 750 * scale) / 2;
        const double top = (size.height - 1334 * scale) / 2;
        SDL_SetWindowSize(window(), size.width, size.height);
        push(mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(std::lround(left + 375 * scale)),
                         static_cast<int>(std::lround(top + 667 * scale))));
        events.clear();
        positions.clear();
        sStage->processNativeEvents();
        EXPECT_EQ(events, std::vector<std::string>{"mouseDown"}) << name << ": no resize";
        EXPECT_EQ(sStage->stageWidth(), 750) << name;
        EXPECT_EQ(sStage->stageHeight(), 1334) << name;
        EXPECT_DOUBLE_EQ(sStage->displayScale(), scale) << name;
        ASSERT_EQ(positions.size(), 1u) << name;
        EXPECT_NEAR(positions[0].first, 375.0, 1.5 / scale) << name << ": the window's centre is the stage's";
        EXPECT_NEAR(positions[0].second, 667.0, 1.5 / scale) << name;
        push(mouseButton(SDL_MOUSEBUTTONUP, 0, 0));
        sStage->processNativeEvents();

        const auto picture = sStage->captureWindow();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width(), size.width) << name;
        ASSERT_EQ(picture->height(), size.height) << name;
        auto at = [&](double stageX, double stageY) {
            return picture->getPixel32(static_cast<int>(left + stageX * scale), static_cast<int>(top + stageY * scale));
        };
        EXPECT_EQ(at(375, 50), 0xFF0000FFu) << name << ": the native display list at the same scale";
        // Halfway into the bar: on the left when the bars are at the sides, else at the top.
        const int barX = left >= 1 ? static_cast<int>(left / 2) : size.width / 2;
        const int barY = left >= 1 ? size.height / 2 : static_cast<int>(top / 2);
        EXPECT_EQ(picture->getPixel32(barX, barY), 0xFF00FF00u) << name << ": the bar beside the screen";
    }
    SDL_SetWindowSize(window(), openedWidth, openedHeight);
    sStage->processNativeEvents();
    sStage->removeChild(corner.get());
    sStage->setColor(0xFFFFFF);
}

// The largest size X grants, asked for by the application or granted from outside (as with no
// window manager): the window ends within the desktop, and the stage shows and maps the screen
// within the window it ends with.
TEST_F(SdlStageGlTest, AWindowResizedToTheLargestSizeXGrantsEndsWithinTheDesktop) {
    int openedWidth = 0;
    int openedHeight = 0;
    SDL_GetWindowSize(window(), &openedWidth, &openedHeight);
    const SDL_Rect desktop = testsupport::desktopBounds();
    ASSERT_FALSE(SDL_RectEmpty(&desktop));
    const struct {
        const char* name;
        void (*resize)(SDL_Window*, int, int);
    } requests[] = {{"by the application", SDL_SetWindowSize}, {"from outside", testsupport::resizeFromOutside}};
    for (const auto& request : requests) {
        request.resize(window(), 32767, 32767);
        sStage->processNativeEvents();
        sStage->processNativeEvents();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window(), &width, &height);
        ASSERT_LE(width, desktop.w) << request.name;
        ASSERT_LE(height, desktop.h) << request.name;
        EXPECT_DOUBLE_EQ(sStage->displayScale(), std::min(width / 750.0, height / 1334.0))
            << request.name << ": the screen fits the window as it ends";
        if (!testsupport::windowSurfacesFollowTheirSize()) continue;
        const auto picture = sStage->captureWindow(1);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), width) << request.name << ": the window's pixels";
    }
    SDL_SetWindowSize(window(), openedWidth, openedHeight);
    sStage->processNativeEvents();
}

// A window resized from outside beyond its bounds, larger than its cap or smaller than its
// minimum, while a window manager refuses to resize it: the window is asked back at once, then
// again each second and no more often, not drawn into while larger than its cap (said once in the
// trace); once the window manager is gone, the next ask is granted and the window is drawn again.
TEST_F(SdlStageGlTest, AWindowResizedBeyondItsBoundsIsAskedBackEachSecondUntilGranted) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "a window manager refuses on X11 only";
    int openedWidth = 0;
    int openedHeight = 0;
    SDL_GetWindowSize(window(), &openedWidth, &openedHeight);
    SDL_Point smallest{0, 0};
    SDL_GetWindowMinimumSize(window(), &smallest.x, &smallest.y);
    const SDL_Point largest = testsupport::largestWindowSize();
    const testsupport::ManualTime time;
    const testsupport::TraceCapture traces;
    const struct {
        const char* name;
        int side;
        SDL_Point askedBackTo;
        bool drawn;
    } resizes[] = {{"larger than its cap", 32767, largest, false}, {"smaller than its minimum", 1, smallest, true}};
    for (const auto& resize : resizes) {
        // A day on: an earlier ask of the window, on this clock or the real one, lies far back.
        time.clock().advanceBy(24 * 3600 * 1000.0);
        {
            testsupport::RefusingWindowManager manager(window());
            testsupport::resizeFromOutside(window(), resize.side, resize.side);
            sStage->processNativeEvents();
            EXPECT_EQ(manager.takeAskedResizes(), 1) << resize.name << ": asked back at once";
            for (int second = 1; second <= 3; ++second) {
                time.clock().advanceBy(999);
                sStage->processNativeEvents();
                EXPECT_EQ(manager.takeAskedResizes(), 0) << resize.name << ": asked again within a second";
                time.clock().advanceBy(1);
                sStage->processNativeEvents();
                EXPECT_EQ(manager.takeAskedResizes(), 1) << resize.name << ": asked again after " << second << " s";
                EXPECT_EQ(sStage->captureWindow(1) != nullptr, resize.drawn) << resize.name << ": drawn into";
            }
        }
        time.clock().advanceBy(1000);
        sStage->processNativeEvents();
        sStage->processNativeEvents();
        const SDL_Rect granted = testsupport::windowSystemGeometry(window());
        EXPECT_EQ(granted.w, resize.askedBackTo.x) << resize.name << ": the window's width once granted";
        EXPECT_EQ(granted.h, resize.askedBackTo.y) << resize.name << ": the window's height once granted";
        EXPECT_NE(sStage->captureWindow(1), nullptr) << resize.name << ": drawn into once granted";
    }
    EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                            [](const std::string& line) {
                                return line.find("nothing is drawn into it until it is smaller") != std::string::npos;
                            }),
              1)
        << "the trace says once that the window is not drawn into";
    SDL_SetWindowSize(window(), openedWidth, openedHeight);
    sStage->processNativeEvents();
}

// A window moved from outside to where it would not lie on the desktop once asked back to its cap,
// then made larger than its cap, while a window manager refuses both asks: it is asked back to its
// size and onto the desktop at once, then both again each second and no more often; once the
// window manager is gone, the next asks are granted and the window lies on the desktop.
TEST_F(SdlStageGlTest, AWindowResizedOffTheDesktopIsAskedBackOntoItEachSecondUntilGranted) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "a window manager refuses on X11 only";
    const SDL_Rect opened = testsupport::windowSystemGeometry(window());
    const SDL_Rect desktop = testsupport::desktopBounds();
    const SDL_Point largest = testsupport::largestWindowSize();
    const testsupport::ManualTime time;
    // A day on: an earlier ask of the window, on this clock or the real one, lies far back.
    time.clock().advanceBy(24 * 3600 * 1000.0);
    {
        testsupport::RefusingWindowManager manager(window());
        testsupport::moveFromOutside(window(), desktop.x + desktop.w * 3 / 8, desktop.y + desktop.h * 3 / 8);
        testsupport::resizeFromOutside(window(), 32767, 32767);
        sStage->processNativeEvents();
        EXPECT_EQ(manager.takeAskedResizes(), 1) << "asked back to its size at once";
        EXPECT_EQ(manager.takeAskedMoves(), 1) << "asked back onto the desktop at once";
        for (int second = 1; second <= 3; ++second) {
            time.clock().advanceBy(999);
            sStage->processNativeEvents();
            EXPECT_EQ(manager.takeAskedMoves(), 0) << "asked onto the desktop again within a second";
            time.clock().advanceBy(1);
            sStage->processNativeEvents();
            EXPECT_EQ(manager.takeAskedResizes(), 1) << "asked back to its size again after " << second << " s";
            EXPECT_EQ(manager.takeAskedMoves(), 1) << "asked onto the desktop again after " << second << " s";
        }
    }
    time.clock().advanceBy(1000);
    sStage->processNativeEvents();
    sStage->processNativeEvents();
    const SDL_Rect granted = testsupport::windowSystemGeometry(window());
    EXPECT_EQ(granted.w, largest.x) << "the window's width once granted";
    EXPECT_EQ(granted.h, largest.y) << "the window's height once granted";
    SDL_Rect shown;
    ASSERT_TRUE(SDL_IntersectRect(&granted, &desktop, &shown));
    EXPECT_TRUE(SDL_RectEquals(&shown, &granted)) << "the window lies on the desktop, from " << granted.x << ", "
                                                  << granted.y << ": " << granted.w << " x " << granted.h;
    SDL_SetWindowSize(window(), opened.w, opened.h);
    SDL_SetWindowPosition(window(), opened.x, opened.y);
    sStage->processNativeEvents();
}

// F11 where no window manager runs to grant full screen: nothing changed, so the window is still a
// window: made larger than its cap from outside, it is asked back at once.
TEST_F(SdlStageGlTest, AFullScreenRequestNoWindowManagerGrantsLeavesTheWindowAskedBack) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "a window manager refuses on X11 only";
    const SDL_Rect opened = testsupport::windowSystemGeometry(window());
    const testsupport::ManualTime time;
    // A day on: an earlier ask of the window, on this clock or the real one, lies far back.
    time.clock().advanceBy(24 * 3600 * 1000.0);
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    push(f11);
    sStage->processNativeEvents();
    {
        testsupport::RefusingWindowManager manager(window());
        testsupport::resizeFromOutside(window(), 32767, 32767);
        sStage->processNativeEvents();
        EXPECT_EQ(manager.takeAskedResizes(), 1) << "asked back at once, F11 having changed nothing";
    }
    time.clock().advanceBy(1000);
    sStage->processNativeEvents();
    SDL_SetWindowSize(window(), opened.w, opened.h);
    sStage->processNativeEvents();
}

// Window managers are told the window's largest size: the smaller of the desktop and what its GL
// context draws whole, the size the stage would otherwise ask the window back to.
TEST_F(SdlStageGlTest, TheWindowManagerHintsCapTheWindowAtTheDesktopAndWhatItsContextDraws) {
    const SDL_Point told = testsupport::maximumSizeHint(window());
    const SDL_Point largest = testsupport::largestWindowSize();
    EXPECT_EQ(told.x, largest.x) << "the largest width window managers are told";
    EXPECT_EQ(told.y, largest.y) << "the largest height window managers are told";
}

TEST_F(SdlStageGlTest, APresentedFrameShowsAtItsStage3DPositionUnderTheNativeDisplayList) {
    auto& stage3D = *sStage->stage3Ds().front();
    bool created = false;
    stage3D.addEventListener("context3DCreate", NativeEventDispatcher::NativeListener::of([&] { created = true; }));
    stage3D.requestContext3D("auto", "baselineConstrained");
    platform::MainLoop::runPending();
    ASSERT_TRUE(created) << "the window's OpenGL context becomes the Stage3D's context";
    const auto& context = stage3D.context3D();
    ASSERT_NE(context, nullptr);

    auto overlay = std::make_shared<platform::Shape>();
    overlay->graphics().beginFill(0x0000FF);
    overlay->graphics().drawRect(0, 0, 60, 60);
    sStage->addChild(overlay);
    sStage->setColor(0x00FF00);
    stage3D.setX(100);
    stage3D.setY(200);
    context->configureBackBuffer(300, 300, 0, false);
    context->clear(1.0, 0.0, 0.0, 1.0);
    context->present();

    const auto picture = sStage->captureWindow();
    ASSERT_NE(picture, nullptr);
    const double scale = static_cast<double>(picture->width()) / sStage->stageWidth();
    auto at = [&](double stageX, double stageY) {
        return picture->getPixel32(static_cast<int>(stageX * scale), static_cast<int>(stageY * scale));
    };
    EXPECT_EQ(at(250, 350), 0xFFFF0000u) << "the GPU frame inside the Stage3D's rectangle";
    EXPECT_EQ(at(30, 30), 0xFF0000FFu) << "the native display list over it";
    EXPECT_EQ(at(600, 1000), 0xFF00FF00u) << "the stage colour around the frame";

    sStage->removeChild(overlay.get());
    sStage->setColor(0xFFFFFF);
    stage3D.setX(0);
    stage3D.setY(0);
    context->dispose(false);
}

// A resting window's waits for events, each asked for a second, over a second and more, with work
// the main thread queued for its next turn (which a run loop counts with when it asks for the wait):
// the main thread ends waits and wakes well under 100 times a second, with a controller plugged in
// (SDL's own wait looks for a joystick's input every millisecond), and on X11 without one (where
// SDL's wait sleeps on the connection; under the offscreen driver it looks every millisecond
// whatever is plugged in).
TEST_F(SdlStageGlTest, WaitsAtRestWakeTheMainThreadAtMostAboutOnceAStep) {
    const struct {
        const char* name;
        bool controller;
    } setups[] = {{"a controller plugged in", true}, {"no controller", false}};
    for (const auto& setup : setups) {
        if (!setup.controller && !testsupport::windowsOnX11()) continue;
        std::optional<testsupport::VirtualController> controller;
        if (setup.controller) controller.emplace();
        sStage->processNativeEvents();
        platform::MainLoop::post([] {});
        const long sleepsBefore = sleepsOfThisThread();
        int waits = 0;
        const auto start = std::chrono::steady_clock::now();
        do {
            sStage->waitForNativeEvents(1000);
            sStage->processNativeEvents();
            ++waits;
        } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double sleeps = static_cast<double>(sleepsOfThisThread() - sleepsBefore);
        EXPECT_LT(sleeps / seconds, 100.0) << setup.name << ": sleeps";
        EXPECT_LT(waits / seconds, 100.0) << setup.name << ": waits ended";
        platform::MainLoop::runPending();
    }
}

// A resting window's wait for events, asked for half a minute, ends within a couple of waits at what
// another thread does meanwhile: work posted to the main loop, with and without a controller plugged
// in, and a press of a controller's button, which the stage then delivers.
TEST_F(SdlStageGlTest, AWaitAtRestEndsAtWorkPostedAndAtAControllersButton) {
    using testsupport::VirtualController;
    bool ran = false;
    int pressed = 0;
    const auto recorder = NativeEventDispatcher::NativeListener::of([&pressed] { ++pressed; });
    sStage->addEventListener(platform::NativeGamepadEvent::BUTTON_DOWN, recorder);
    const auto post = [&ran](VirtualController*) { platform::MainLoop::postFromAnyThread([&ran] { ran = true; }); };
    const auto workRan = [&ran] {
        platform::MainLoop::runPending();
        return ran;
    };
    const struct {
        const char* name;
        bool controller;
        std::function<void(VirtualController*)> act;
        std::function<bool()> arrived;
    } cases[] = {
        {"work posted without a controller", false, post, workRan},
        {"work posted with a controller plugged in", true, post, workRan},
        {"a controller's button", true, [](VirtualController* pad) { pad->press(SDL_CONTROLLER_BUTTON_A, true); },
         [&pressed] { return pressed == 1; }},
    };
    for (const auto& each : cases) {
        ran = false;
        pressed = 0;
        std::optional<VirtualController> controller;
        if (each.controller) controller.emplace();
        sStage->processNativeEvents();
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            each.act(controller ? &*controller : nullptr);
        });
        const auto start = std::chrono::steady_clock::now();
        for (int wait = 0; wait < 2 && !each.arrived(); ++wait) {
            sStage->waitForNativeEvents(30000);
            sStage->processNativeEvents();
        }
        other.join();
        EXPECT_TRUE(each.arrived()) << each.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15))
            << each.name << ": the waits ran out of their time instead";
    }
    sStage->removeEventListener(platform::NativeGamepadEvent::BUTTON_DOWN, recorder);
}

// An event pushed after a wait at rest ran out of its time is read by the next read of SDL's queue,
// without and with a controller plugged in: the stage's wait leaves no end-of-poll mark in the
// queue that holds it back from SDL's own poll, and the stage's turn reads the queue whole, past a
// mark that another caller of SDL's wait left.
TEST_F(SdlStageGlTest, AnEventPushedAfterAWaitAtRestIsReadByTheNextRead) {
    const auto stageWaits = [] { sStage->waitForNativeEvents(20); };
    const auto sdlWaits = [] { SDL_WaitEventTimeout(nullptr, 1); };
    const auto stageTurnReads = [this] {
        sStage->processNativeEvents();
        return events;
    };
    const auto sdlPollReads = [] {
        std::vector<std::string> read;
        for (SDL_Event event; SDL_PollEvent(&event) == 1;) {
            if (event.type == SDL_KEYDOWN) read.push_back("keyDown 65 97");
        }
        return read;
    };
    const struct {
        const char* name;
        std::function<void()> wait;
        std::function<std::vector<std::string>()> read;
    } cases[] = {{"the stage's wait, then its turn", stageWaits, stageTurnReads},
                 {"the stage's wait, then SDL's poll", stageWaits, sdlPollReads},
                 {"SDL's wait called elsewhere, then the stage's turn", sdlWaits, stageTurnReads}};
    for (const bool plugged : {false, true}) {
        std::optional<testsupport::VirtualController> controller;
        if (plugged) controller.emplace();
        for (const auto& each : cases) {
            sStage->processNativeEvents();
            events.clear();
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_a;
            each.wait();
            push(key);
            EXPECT_EQ(each.read(), std::vector<std::string>{"keyDown 65 97"})
                << each.name << (plugged ? ", with" : ", without") << " a controller";
        }
    }
}

// A turn at rest runs a step, drawn, only for an event that may change the picture: pointer motion
// alone does not, a mouse button does.
TEST_F(SdlStageGlTest, ATurnAtRestRunsAStepOnlyForAnEventThatMayChangeThePicture) {
    platform::RunLoop loop(sStage, std::make_shared<platform::ManualClock>(),
                           std::make_shared<platform::ManualClock>());
    int steps = 0;
    const auto counter = NativeEventDispatcher::NativeListener::of([&steps] { ++steps; });
    sStage->addEventListener(Stage::ENTER_FRAME, counter);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 40;
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        int steps;
    } turns[] = {{"pointer motion", {motion}, 0},
                 {"a mouse button",
                  {mouseButton(SDL_MOUSEBUTTONDOWN, 30, 40), mouseButton(SDL_MOUSEBUTTONUP, 30, 40)},
                  1},
                 {"nothing", {}, 0}};
    sStage->setAtRest(true);
    for (const auto& turn : turns) {
        for (const SDL_Event& event : turn.events) push(event);
        steps = 0;
        loop.runTurn();
        EXPECT_EQ(steps, turn.steps) << turn.name;
    }
    sStage->setAtRest(false);
    sStage->removeEventListener(Stage::ENTER_FRAME, counter);
}

// A picture that did not change is not shown again, with vertical sync (where each show waits for
// the display) and without: the frames shown stay while nothing changes, and one more shows a
// change of the display list.
TEST_F(SdlStageGlTest, AnUnchangedPictureIsNotShownAgain) {
    auto square = std::make_shared<platform::Shape>();
    square->graphics().beginFill(0x0000FF);
    square->graphics().drawRect(0, 0, 50, 50);
    for (const bool sync : {true, false}) {
        const char* name = sync ? "with vertical sync" : "without vertical sync";
        sStage->useVerticalSync(sync);
        EXPECT_EQ(sStage->syncedRefreshRate() > 0.0, sync) << name << ": the offscreen driver's EGL grants the sync";
        sStage->processNativeEvents();
        sStage->finishTurn();
        const std::uint64_t shown = sStage->framesShown();
        for (int turn = 0; turn < 5; ++turn) {
            sStage->processNativeEvents();
            sStage->finishTurn();
        }
        EXPECT_EQ(sStage->framesShown(), shown) << name << ": shown again unchanged";
        sStage->addChild(square);
        sStage->finishTurn();
        EXPECT_EQ(sStage->framesShown(), shown + 1) << name << ": a change shown";
        sStage->removeChild(square.get());
        sStage->finishTurn();
    }
    sStage->useVerticalSync(true);
}

// A hidden or minimised window rests, and stops resting once it shows again.
TEST_F(SdlStageGlTest, AHiddenOrMinimisedWindowRests) {
    const struct {
        const char* name;
        Uint8 hide;
        Uint8 show;
    } changes[] = {{"hidden, then shown", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                   {"minimised, then restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    for (const auto& change : changes) {
        push(windowEvent(change.hide));
        sStage->processNativeEvents();
        EXPECT_TRUE(sStage->atRest()) << change.name;
        push(windowEvent(change.show));
        sStage->processNativeEvents();
        EXPECT_FALSE(sStage->atRest()) << change.name;
    }
}

// A window resized from outside beyond its bounds, while a window manager refuses to resize it, is
// asked back once a second of real time, whatever the game's steps do: a minute of the game's
// clock (steps that ran ahead) asks nothing more, a second of real time asks again.
TEST_F(SdlStageGlTest, AWindowResizedBeyondItsBoundsIsAskedBackOnTheClockOfRealTime) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "a window manager refuses on X11 only";
    const SDL_Rect opened = testsupport::windowSystemGeometry(window());
    const testsupport::ManualTime gameTime;
    const testsupport::ManualRealTime realTime;
    // A day on: an earlier ask of the window lies far back.
    realTime.clock().advanceBy(24 * 3600 * 1000.0);
    {
        testsupport::RefusingWindowManager manager(window());
        testsupport::resizeFromOutside(window(), 32767, 32767);
        sStage->processNativeEvents();
        EXPECT_EQ(manager.takeAskedResizes(), 1) << "asked back at once";
        gameTime.clock().advanceBy(60000);
        sStage->processNativeEvents();
        EXPECT_EQ(manager.takeAskedResizes(), 0) << "asked again after a minute of the game's steps";
        realTime.clock().advanceBy(1000);
        sStage->processNativeEvents();
        EXPECT_EQ(manager.takeAskedResizes(), 1) << "asked again after a second of real time";
    }
    realTime.clock().advanceBy(1000);
    sStage->processNativeEvents();
    sStage->processNativeEvents();
    SDL_SetWindowSize(window(), opened.w, opened.h);
    sStage->processNativeEvents();
}

// On X11 a key carries the time it came, as its X server stamped it, not the time the stage read
// it: pressed or let go on the server's keyboard and read a fifth of a second later, it is delivered
// with the input that came up to the moment it was sent (give or take the clocks' whole
// milliseconds), not with what came a tenth of a second before (a busy server stamps its input with
// the time it woke to serve its clients, somewhat earlier). The server may repeat a held key.
TEST_F(SdlStageGlTest, OnX11AKeyArrivesAtTheTimeItCameNotWhenItWasRead) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "an X server stamps its input";
    const struct {
        const char* name;
        bool down;
        const char* event;
    } keys[] = {{"pressed", true, "keyDown 65 97"}, {"let go", false, "keyUp 65 97"}};
    const auto delivered = [this](const char* event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    };
    for (const auto& key : keys) {
        sStage->processNativeEvents();
        events.clear();
        const double before = platform::Clock::realTime().milliseconds();
        ASSERT_TRUE(testsupport::pressKeyOnTheServer(window(), XK_a, key.down));
        const double after = platform::Clock::realTime().milliseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sStage->processNativeEventsUntil(before - 100);
        EXPECT_FALSE(delivered(key.event)) << key.name << ": delivered with what came before it";
        sStage->processNativeEventsUntil(after + 5);
        EXPECT_TRUE(delivered(key.event)) << key.name << ": not delivered with what came as it was sent";
    }
    sStage->processNativeEvents();
}

}  // namespace
