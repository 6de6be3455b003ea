#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Shape.h"
#include "platform/gpu/SoftwareGlDriver.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/Letterbox.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/SdlStage.h"
#include "platform/stage/WindowDisplay.h"
#include "platform/system/DeviceProfile.h"
#include "support/ChildProcess.h"
#include "support/DisplayServer.h"
#include "support/ResizableWindows.h"
#include "support/TempFolder.h"
#include "support/WaylandCompositor.h"
#include "support/WindowManagerRequests.h"

namespace {

using platform::SdlStage;

// Set for the window of a test below, in a process of its own that the test starts on a desktop
// of its own, to these: SDL_VIDEODRIVER as a player sets it (unset when empty), the video driver
// SDL must take then, and, for the picture, how many pixels a window unit has.
constexpr const char* DESKTOP_CHILD = "QM_TEST_DESKTOP_CHILD";
constexpr const char* CHILD_VIDEO_DRIVER = "QM_TEST_VIDEO_DRIVER";
constexpr const char* CHILD_TAKEN_DRIVER = "QM_TEST_TAKEN_DRIVER";
constexpr const char* CHILD_PIXELS_PER_UNIT = "QM_TEST_PIXELS_PER_UNIT";

// The window's display started as the game starts it, in the environment the test asked for.
std::unique_ptr<platform::WindowDisplay> startDesktopDisplay() {
    const std::string driver = std::getenv(CHILD_VIDEO_DRIVER);
    if (driver.empty()) {
        ::unsetenv("SDL_VIDEODRIVER");
    } else {
        ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    }
    platform::SoftwareGlDriver::keepLoaded();
    auto display = std::make_unique<platform::WindowDisplay>();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), std::getenv(CHILD_TAKEN_DRIVER)) << "the display path taken";
    return display;
}

// Turns of the stage until `done`, for a minute at most; whether it is done.
bool turnUntil(SdlStage& stage, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        stage.processNativeEvents();
        stage.finishTurn();
        SDL_Delay(5);
    }
    return done();
}

std::string text(const SDL_Rect& rect) {
    return std::to_string(rect.x) + ", " + std::to_string(rect.y) + ": " + std::to_string(rect.w) + " x " +
           std::to_string(rect.h);
}

// A key pressed and released in the stage's window, with these modifiers held.
void pressKey(const SdlStage& stage, SDL_Keycode key, Uint16 modifiers) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event press{};
        press.type = type;
        press.key.windowID = stage.windowID();
        press.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        press.key.keysym.sym = key;
        press.key.keysym.mod = modifiers;
        SDL_PushEvent(&press);
    }
}

// The window of the test below: full screen toggled by F11 and Alt+Enter, in turn with the window
// manager or the desktop entering or leaving it by itself where another client can ask it to. Each
// key gives the other state than the one the window is in; a key leaving a full screen that a key
// entered gives the window back the size it had then. A window manager leaving full screen by
// itself marks the window so before it gives it a window's size: the next key waits for that size.
TEST(SdlStageDesktopChildGl, FullScreenToggled) {
    if (!std::getenv(DESKTOP_CHILD)) GTEST_SKIP() << "the window of the full-screen test, started by it";
    const auto display = startDesktopDisplay();
    const auto stage = std::make_shared<SdlStage>(platform::DeviceProfile::named("iphone"), "full screen");
    SDL_Window* window = SDL_GetWindowFromID(stage->windowID());
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen), 0) << SDL_GetError();
    ASSERT_TRUE(turnUntil(*stage, [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0; }));
    // The window's size when a key last made it full screen, while it is so.
    std::optional<SDL_Rect> windowed;

    enum class Act { F11, AltEnter, OutsideEnters, OutsideLeaves };
    const struct {
        const char* what;
        Act act;
    } steps[] = {
        {"F11", Act::F11},
        {"the window manager leaves full screen by itself", Act::OutsideLeaves},
        {"F11 after that", Act::F11},
        {"Alt+Enter", Act::AltEnter},
        {"the desktop enters full screen by itself", Act::OutsideEnters},
        {"F11 after that", Act::F11},
        {"the desktop enters full screen again", Act::OutsideEnters},
        {"Alt+Enter after that", Act::AltEnter},
        {"Alt+Enter again", Act::AltEnter},
        {"the window manager leaves full screen again", Act::OutsideLeaves},
        {"Alt+Enter after that", Act::AltEnter},
        {"F11 last", Act::F11},
    };
    for (const auto& step : steps) {
        const bool before = testsupport::shownFullScreen(window);
        bool wanted = !before;
        switch (step.act) {
            case Act::F11: pressKey(*stage, SDLK_F11, KMOD_NONE); break;
            case Act::AltEnter: pressKey(*stage, SDLK_RETURN, KMOD_LALT); break;
            case Act::OutsideEnters:
            case Act::OutsideLeaves:
                wanted = step.act == Act::OutsideEnters;
                if (!testsupport::askFullScreenFromOutside(window, wanted)) continue;
                break;
        }
        const bool byKey = step.act == Act::F11 || step.act == Act::AltEnter;
        const std::optional<SDL_Rect> expected = wanted ? screen : byKey ? windowed : std::nullopt;
        if (byKey && wanted) windowed = testsupport::windowSystemGeometry(window);
        if (!byKey) windowed.reset();
        SDL_Rect geometry{};
        const bool reached = turnUntil(*stage, [&] {
            geometry = testsupport::windowSystemGeometry(window);
            const bool screenSized = geometry.w == screen.w && geometry.h == screen.h;
            return testsupport::shownFullScreen(window) == wanted && (wanted || !screenSized) &&
                   (!expected || (geometry.w == expected->w && geometry.h == expected->h));
        });
        ASSERT_TRUE(reached) << step.what << ": full screen " << testsupport::shownFullScreen(window) << " at "
                             << text(geometry) << ", not " << wanted << (expected ? " at " + text(*expected) : "");
    }
}

// The window of the test below: a native display list over the stage colour, drawn once the window
// shows; what the window shows is read back with the mouse pressed at the middle of its screen.
TEST(SdlStageDesktopChildGl, DrawnAtItsPixels) {
    if (!std::getenv(DESKTOP_CHILD)) GTEST_SKIP() << "the window of the pixel-density test, started by it";
    const auto display = startDesktopDisplay();
    const int pixelsPerUnit = std::atoi(std::getenv(CHILD_PIXELS_PER_UNIT));
    const auto stage = std::make_shared<SdlStage>(platform::DeviceProfile::named("iphone"), "pixels");
    auto quarter = std::make_shared<platform::Shape>();
    quarter->graphics().beginFill(0x0000FF);
    quarter->graphics().drawRect(0, 0, 375, 667);
    stage->addChild(quarter);
    stage->setColor(0x00FF00);
    std::vector<platform::Point> pressed;
    stage->addEventListener(platform::NativeMouseEvent::MOUSE_DOWN,
                            platform::NativeEventDispatcher::NativeListener::of([&](platform::NativeEvent& event) {
                                const auto& mouse = dynamic_cast<const platform::NativeMouseEvent&>(event);
                                pressed.emplace_back(mouse.stageX(), mouse.stageY());
                            }));
    SDL_Window* window = SDL_GetWindowFromID(stage->windowID());
    std::shared_ptr<platform::BitmapData> picture;
    ASSERT_TRUE(turnUntil(*stage, [&] { return (picture = stage->captureWindow()) != nullptr; }));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(picture->width(), width * pixelsPerUnit) << "drawn at the window's pixels";
    EXPECT_EQ(picture->height(), height * pixelsPerUnit) << "drawn at the window's pixels";

    const platform::Letterbox drawn(750, 1334, picture->width(), picture->height());
    const auto at = [&](double stageX, double stageY) {
        return picture->getPixel32(static_cast<int>(drawn.x() + stageX * drawn.scale()),
                                   static_cast<int>(drawn.y() + stageY * drawn.scale()));
    };
    const double pixel = 1.5 / drawn.scale();
    EXPECT_EQ(at(375 - pixel, 667 - pixel), 0xFF0000FFu) << "the display list's quarter, to its corner";
    EXPECT_EQ(at(375 + pixel, 667 - pixel), 0xFF00FF00u) << "the stage colour beside it";
    EXPECT_EQ(at(375 - pixel, 667 + pixel), 0xFF00FF00u) << "the stage colour below it";

    const platform::Letterbox shown(750, 1334, width, height);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = stage->windowID();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = static_cast<int>(std::lround(shown.x() + 375 * shown.scale()));
    press.button.y = static_cast<int>(std::lround(shown.y() + 667 * shown.scale()));
    SDL_PushEvent(&press);
    stage->processNativeEvents();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_NEAR(pressed[0].x, 375, 1 / shown.scale()) << "the pointer in window units, mapped to the stage";
    EXPECT_NEAR(pressed[0].y, 667, 1 / shown.scale()) << "the pointer in window units, mapped to the stage";
}

// The desktops the window is tried on, each with what the player sets and what SDL then takes.
enum class Desktop { X11, Wayland };
struct DesktopCase {
    const char* name;
    Desktop desktop;
    int scale;
    const char* videoDriver;
    const char* takenDriver;
};

// Runs one child test above on a desktop of its own; its output when it did not pass.
std::string runOnDesktop(const char* childTest, const DesktopCase& desktop, const std::vector<std::string>& extra) {
    const testsupport::TempFolder folder;
    std::optional<testsupport::DisplayServer> server;
    std::optional<testsupport::WaylandCompositor> compositor;
    std::vector<std::string> environment = extra;
    if (desktop.desktop == Desktop::X11) {
        server.emplace(folder.path(), "1600x1200x24", testsupport::DisplayServer::WindowManager::Openbox);
        if (server->name().empty()) return "no X display: " + server->serverOutput();
        environment.insert(environment.end(), {"DISPLAY=" + server->name(), "WAYLAND_DISPLAY="});
    } else {
        compositor.emplace(folder.path(), 1000, 700, desktop.scale);
        if (!compositor->ready()) return "no compositor: " + compositor->output();
        const auto desktopEnvironment = compositor->environment();
        environment.insert(environment.end(), desktopEnvironment.begin(), desktopEnvironment.end());
    }
    environment.insert(environment.end(), {std::string(DESKTOP_CHILD) + "=1", "SDL_VIDEO_X11_FORCE_EGL=0",
                                            std::string(CHILD_VIDEO_DRIVER) + "=" + desktop.videoDriver,
                                            std::string(CHILD_TAKEN_DRIVER) + "=" + desktop.takenDriver});
    // SDL's own Wayland driver, drawing the window's frame through libdecor, loses the frame and two
    // lists of its own as the window closes: a sanitizer build's child leaves its leaks unchecked
    // there. The same code of ours is checked in the children on X11 and XWayland.
    if (desktop.takenDriver == std::string("wayland")) {
        const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
        environment.push_back("ASAN_OPTIONS=" + std::string(sanitizerOptions ? sanitizerOptions : "") +
                              ":detect_leaks=0");
    }
    const testsupport::ChildProcess child = testsupport::ChildProcess::run(
        {"/proc/self/exe", std::string("--gtest_filter=SdlStageDesktopChildGl.") + childTest},
        folder.native("window.txt"), environment);
    const bool passed = child.exitStatus == 0 && child.output.find("[  PASSED  ] 1 test") != std::string::npos;
    return passed ? "" : child.output;
}

// F11 and Alt+Enter each toggle full screen from whatever state it was left in by the window
// manager or the desktop (asked by another client), on X11 under a window manager that grants full
// screen, through XWayland (the game's way on a Wayland desktop) and natively on Wayland (where no
// other client can ask: the keys alone).
TEST(SdlStageFullScreenGl, TheKeysToggleItFromWhateverStateTheWindowManagerOrTheDesktopLeft) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on virtual displays only";
    const DesktopCase desktops[] = {{"X11 under openbox", Desktop::X11, 1, "x11", "x11"},
                                    {"XWayland", Desktop::Wayland, 1, "", "x11"},
                                    {"Wayland", Desktop::Wayland, 1, "wayland", "wayland"}};
    for (const auto& desktop : desktops) {
        EXPECT_EQ(runOnDesktop("FullScreenToggled", desktop, {}), "") << desktop.name;
    }
}

// A desktop at a scale of 2 has two pixels to a window unit: natively on Wayland the window draws
// its picture at its pixels, not enlarged by the compositor, sharp as at a scale of 1; through
// XWayland, whose windows have no scale, the compositor enlarges it. The pointer comes in window
// units and reaches the stage where the picture shows it.
TEST(SdlStageHighDensityGl, ThePictureIsDrawnAtTheWindowsPixelsAndThePointerMapsInWindowUnits) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on virtual displays only";
    const DesktopCase desktops[] = {{"Wayland at scale 1", Desktop::Wayland, 1, "wayland", "wayland"},
                                    {"Wayland at scale 2", Desktop::Wayland, 2, "wayland", "wayland"},
                                    {"XWayland at scale 2", Desktop::Wayland, 2, "x11", "x11"}};
    for (const auto& desktop : desktops) {
        const int pixelsPerUnit = desktop.takenDriver == std::string("wayland") ? desktop.scale : 1;
        EXPECT_EQ(runOnDesktop("DrawnAtItsPixels", desktop,
                               {std::string(CHILD_PIXELS_PER_UNIT) + "=" + std::to_string(pixelsPerUnit)}),
                  "")
            << desktop.name;
    }
}

}  // namespace
