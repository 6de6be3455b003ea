// The game in a window of SDL's offscreen driver (scripts/test-env sets it) or of X11 under xvfb-run, on
// the real clock.
#include "game/app/GameWindow.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "diagnostics/console/TrConsole.h"
#include "game/app/GameEvent.h"
#include "game/app/GameManager.h"
#include "game/app/OpenGame.h"
#include "game/play/GameView.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/SplashPanel.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/RealClock.h"
#include "platform/app/StepClock.h"
#include "platform/app/TimerQueue.h"
#include "platform/ext/UIWindow.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderLock.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/SoftwareGlDriver.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngDecoder.h"
#include "platform/stage/SdlStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Settings.h"
#include "platform/util/Error.h"
#include "services/ads/AdManager.h"
#include "services/save/SaveManager.h"
#include "support/AssetPack.h"
#include "support/ChildProcess.h"
#include "support/DeviceSwitches.h"
#include "support/DisplayServer.h"
#include "support/FlakyDisplay.h"
#include "support/FolderContents.h"
#include "support/ResizableWindows.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "support/SwapIntervals.h"
#include "support/SwappedFrames.h"
#include "support/TempFolder.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"
#include "support/VerticalSyncSources.h"
#include "support/VirtualController.h"
#include "support/WindowManagerRequests.h"

namespace {

// The largest difference of one colour channel of two pixels.
int channelDistance(std::uint32_t p, std::uint32_t q) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
    }
    return largest;
}

// The share of pixels in which two pictures of the same size differ visibly.
double differingShare(const platform::BitmapData& a, const platform::BitmapData& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += channelDistance(a.getPixel32(x, y), b.getPixel32(x, y)) > 8;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

std::size_t colourCount(const platform::BitmapData& picture) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.getPixel32(x, y));
    }
    return colours.size();
}

// Frames at the frame rate until the game's initialisation ran (false after a minute).
bool runUntilInitialised(game::GameWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!window.game()->initialised()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        window.loop().runFrames(1);
    }
    return true;
}

// A left click at a point of the stage, through the window's letterbox.
void clickOnStage(game::GameWindow& window, double stageX, double stageY) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(window.stage()->windowID()), &width, &height);
    const double scale = window.stage()->displayScale();
    const double left = (width - 750 * scale) / 2;
    const double top = (height - 1334 * scale) / 2;
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event click{};
        click.type = type;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.windowID = window.stage()->windowID();
        click.button.x = static_cast<int>(std::lround(left + stageX * scale));
        click.button.y = static_cast<int>(std::lround(top + stageY * scale));
        SDL_PushEvent(&click);
    }
}

// From the title panel: a click on the start button starts a run, which then ends as a hit ends
// it; frames run until the end panel shows, the run counted in the player's record.
bool playARunToItsEnd(game::GameWindow& window) {
    const auto& manager = *window.game()->gameManager();
    const auto& start = *manager.splashPanel()->btn_start;
    platform::Rectangle bounds;
    start.getBounds(start.stage(), bounds);
    // The engine's stage is half the device screen's pixels.
    clickOnStage(window, (bounds.x + bounds.width / 2) * 2, (bounds.y + bounds.height / 2) * 2);
    window.loop().runFrames(3);
    if (!manager.gameView()->isRunning()) return false;
    manager.gameView()->setModePause();
    manager.gameView()->dispatchEventWith(game::GameEvent::E_GAME_END);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!manager.gameEndPanel()->stage()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        window.loop().runFrames(1);
    }
    return true;
}

// The player's finished runs as the record file in the storage folder counts them (-1 without it).
int storedPlayTime() {
    const platform::File file = platform::File::applicationStorageDirectory().resolvePath("GameRecordVO");
    if (!file.exists()) return -1;
    return platform::Amf3Reader::decode(file.readBytes())["playTime"].toInt();
}

// The game in a window as on an iPhone, with the generated asset pack and a storage folder of the
// test's own. The window is opened by the test (openWindow), so that what must come before it can.
class GameWindowGl : public ::testing::Test {
protected:
    void SetUp() override { platform::SoftwareGlDriver::keepLoaded(); }

    void openWindow() { window.emplace(platform::DeviceProfile::named("iphone")); }
    // The window opened, then frames until the game's initialisation ran.
    void openInitialisedWindow() {
        openWindow();
        ASSERT_TRUE(runUntilInitialised(*window));
    }

    const testsupport::DeviceSwitches switches{"iphone"};
    const testsupport::TemporaryStorage storage;
    const testsupport::AssetPackDirectory pack;
    std::optional<game::GameWindow> window;
};

// The initialised game in a window whose surface follows the window's size (skipped elsewhere).
class GameWindowGlResized : public GameWindowGl {
protected:
    void SetUp() override {
        GameWindowGl::SetUp();
        openWindow();
        if (!testsupport::windowSurfacesFollowTheirSize()) GTEST_SKIP() << "the window's surface keeps its first size";
        ASSERT_TRUE(runUntilInitialised(*window));
    }
};

TEST_F(GameWindowGl, ShowsTheTitlePanelReadBackFromTheWindowAndQuitsCleanlyOnItsCloseEvent) {
    openWindow();
    const std::weak_ptr<game::OpenGame> gameLeft = window->game();
    const std::weak_ptr<platform::SdlStage> stageLeft = window->stage();
    window->loop().runFrames(1);
    const auto launchPicture = window->stage()->captureWindow();
    ASSERT_NE(launchPicture, nullptr) << "the window has OpenGL";

    ASSERT_TRUE(runUntilInitialised(*window));
    window->loop().runFrames(5);
    const auto title = window->stage()->captureWindow();
    testsupport::saveScreenshot(*title, "game-window-title");
    ASSERT_EQ(title->width(), launchPicture->width());
    ASSERT_EQ(title->height(), launchPicture->height());
    EXPECT_GT(colourCount(*title), 50u) << "the window is blank";
    // The launch picture shares the sky and the meadow with the title panel, not its title and button.
    EXPECT_GT(differingShare(*title, *launchPicture), 0.15) << "the launch picture is still shown";

    // Without the title panel the window shows something else: what was read back is the panel.
    const auto& splash = window->game()->gameManager()->splashPanel();
    splash->setVisible(false);
    window->loop().runFrames(2);
    const auto withoutTitle = window->stage()->captureWindow();
    splash->setVisible(true);
    EXPECT_GT(differingShare(*title, *withoutTitle), 0.5) << "the title panel is not what the window shows";

    bool exiting = false;
    const auto application = platform::NativeApplication::nativeApplication();
    const auto onExiting = platform::NativeEventDispatcher::NativeListener::of([&exiting] { exiting = true; });
    application->addEventListener(platform::NativeApplication::EXITING, onExiting);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window->stage()->windowID();
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
    window->run();
    EXPECT_TRUE(exiting) << "the loop ended and the application announced its exit";
    application->removeEventListener(platform::NativeApplication::EXITING, onExiting);
    window.reset();
    EXPECT_TRUE(gameLeft.expired()) << "the main object was released";
    EXPECT_TRUE(stageLeft.expired()) << "the window's stage was released";
}

// The window's title is the game's name in the language the game chose for its texts.
TEST_F(GameWindowGl, TheTitleFollowsTheGamesLanguage) {
    const struct {
        const char* language;
        const char* title;
    } cases[] = {{"zh_CN", "石英草原"}, {"en_US", "Quartz Meadow"}, {"en_CN", "石英草原"}, {"de", "Quartz Meadow"}};
    for (const auto& each : cases) {
        const testsupport::ScopedEnvironment language("LANGUAGE", each.language);
        openWindow();
        EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(window->stage()->windowID())), each.title) << each.language;
        window.reset();
    }
}

// Installs two clocks for the scope, the game's and the clock of real time, and installs the ones
// it found again afterwards.
class InstalledClocks {
public:
    InstalledClocks(std::shared_ptr<platform::Clock> gameTime, std::shared_ptr<platform::Clock> realTime)
        : mPrevious(platform::Clock::install(std::move(gameTime))),
          mPreviousRealTime(platform::Clock::installRealTime(std::move(realTime))) {}
    ~InstalledClocks() {
        platform::Clock::installRealTime(mPreviousRealTime);
        platform::Clock::install(mPrevious);
    }
    InstalledClocks(const InstalledClocks&) = delete;
    InstalledClocks& operator=(const InstalledClocks&) = delete;

private:
    std::shared_ptr<platform::Clock> mPrevious;
    std::shared_ptr<platform::Clock> mPreviousRealTime;
};

// The game's time in a window is a StepClock of its own, which the loop moves in whole steps of
// 1/60 s, and the clock of real time a RealClock beside it: both installed for the window's whole
// life, the clocks installed before it installed again once it is gone.
TEST_F(GameWindowGl, InstallsAStepClockAndAClockOfRealTimeForItsLifeAndGivesBackThePreviousOnes) {
    const auto before = std::make_shared<platform::ManualClock>();
    const auto realTimeBefore = std::make_shared<platform::ManualClock>();
    const InstalledClocks installed(before, realTimeBefore);

    openWindow();
    const platform::Clock* const gameTime = &platform::Clock::current();
    const platform::Clock* const realTime = &platform::Clock::realTime();
    EXPECT_NE(dynamic_cast<const platform::StepClock*>(gameTime), nullptr) << "the game's clock is no StepClock";
    EXPECT_NE(dynamic_cast<const platform::RealClock*>(realTime), nullptr) << "the clock of real time is no RealClock";

    ASSERT_TRUE(runUntilInitialised(*window));
    window->loop().runFrames(3);
    EXPECT_EQ(&platform::Clock::current(), gameTime) << "the game's clock was replaced during the window's life";
    EXPECT_EQ(&platform::Clock::realTime(), realTime) << "the clock of real time was replaced during the window's life";
    const double steps = gameTime->milliseconds() * platform::ManualClock::FRAME_RATE / 1000.0;
    EXPECT_GT(steps, 0.0) << "the loop does not step the game's clock";
    EXPECT_NEAR(steps, std::round(steps), 1e-6) << "the game's time moves by whole steps of 1/60 s";
    EXPECT_EQ(before->milliseconds(), 0.0) << "the clock installed before the window was stepped";

    window.reset();
    EXPECT_EQ(&platform::Clock::current(), before.get()) << "the game's clock from before the window is not back";
    EXPECT_EQ(&platform::Clock::realTime(), realTimeBefore.get()) << "the clock of real time from before is not back";
}

// The setting "vsync" (QUARTZMEADOW_VSYNC over settings.json) reaches the window: "off" in either
// place, or false in the file, makes its stage ask for no vertical sync and leaves it unsynced;
// "on", unset, empty or a value not understood asks for adaptive sync first, and the stage is
// synced exactly when an interval that waits was granted (Mesa's EGL grants plain sync; Xvfb's GLX
// grants none). Looked at right after the window is made: the run loop later turns off a sync that
// does not wait.
TEST_F(GameWindowGl, TheVsyncSettingFromTheEnvironmentOrTheFileReachesTheWindow) {
    const struct {
        const char* variable;  // QUARTZMEADOW_VSYNC; null: unset
        const char* file;      // settings.json
        bool wanted;
    } cases[] = {
        {nullptr, "{}", true},
        {"on", "{}", true},
        {"off", "{}", false},
        {"OFF", "{}", false},
        {nullptr, R"({"vsync": "off"})", false},
        {"", R"({"vsync": "off"})", false},
        {"on", R"({"vsync": "off"})", true},
        {nullptr, R"({"vsync": false})", false},
        {"banana", "{}", true},
    };
    for (const auto& example : cases) {
        const testsupport::VerticalSyncSources sources(storage, example.variable, example.file);
        const std::string& label = sources.label();
        testsupport::takeSwapIntervalsAsked();
        const testsupport::TraceCapture traces;
        openWindow();
        const std::vector<testsupport::SwapIntervalAsked> asked = testsupport::takeSwapIntervalsAsked();
        const double refreshRate = window->stage()->syncedRefreshRate();
        window.reset();

        ASSERT_FALSE(asked.empty()) << label << ": the window set no swap interval";
        const auto firstSync = std::find_if(asked.begin(), asked.end(), [](const auto& ask) { return ask.interval != 0; });
        int granted = 0;
        for (const auto& ask : asked) {
            if (ask.granted) granted = ask.interval;
        }
        if (example.wanted) {
            ASSERT_NE(firstSync, asked.end()) << label << ": the window did not ask for vertical sync";
            EXPECT_EQ(firstSync->interval, -1) << label << ": adaptive sync was not asked for first";
            EXPECT_EQ(refreshRate > 0.0, granted != 0)
                << label << ": synced at " << refreshRate << " Hz where the interval granted last is " << granted;
        } else {
            EXPECT_TRUE(firstSync == asked.end()) << label << ": the window asked for swap interval " << firstSync->interval;
            EXPECT_EQ(refreshRate, 0.0) << label << ": the window's stage is synced";
        }
        EXPECT_EQ(traces.contains("QUARTZMEADOW_VSYNC is \"banana\""), std::string(example.variable ? example.variable : "") == "banana")
            << label;
    }
    platform::Settings::reload();
}

// The window resized to another shape shows the whole device screen, scaled to fit and centred
// between black bars, and a click lands on what is drawn under it: the start button starts a run.
// The value of a key of the desktop entry's group ("" when it has none).
std::string desktopEntryValue(const std::string& key) {
    std::ifstream entry(QM_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(entry, line)) {
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return {};
}

// A dock groups the running game with its launcher by the window's class, which the desktop entry
// names; the window shows the game's icon in the taskbar and the window list.
TEST_F(GameWindowGl, TheWindowManagerHintsNameTheGameAsItsDesktopEntryDoesAndShowItsIcon) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "WM_CLASS and _NET_WM_ICON are X11's";
    openWindow();
    SDL_Window* const shown = SDL_GetWindowFromID(window->stage()->windowID());
    const std::string startupClass = desktopEntryValue("StartupWMClass");
    ASSERT_FALSE(startupClass.empty()) << "the desktop entry names the window's class";
    EXPECT_EQ(testsupport::windowClass(shown), startupClass);

    // Every size a taskbar or a window switcher may show, each the installed picture of that size.
    const std::vector<testsupport::WindowIcon> icons = testsupport::windowIcons(shown);
    const std::vector<int> sizes{16, 32, 48, 64, 128, 256};
    ASSERT_EQ(icons.size(), sizes.size()) << "the window offers its icon at each size";
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const int size = sizes[index];
        const testsupport::WindowIcon& icon = icons[index];
        const auto picture = platform::PngDecoder::decode(
            platform::File(testsupport::iconDirectory()).resolvePath(std::to_string(size) + ".png").readBytes());
        ASSERT_EQ(icon.width, size) << "the window's icon is the game's";
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.argb.size(), static_cast<std::size_t>(size * size));
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) differing += icon.argb[y * size + x] != picture->getPixel32(x, y);
        }
        EXPECT_EQ(differing, 0) << "pixels of the window's icon of " << size << " that are not the game's icon";
    }
}

TEST_F(GameWindowGlResized, AResizedWindowShowsTheWholeGameCentredAndAClickOnTheStartButtonStartsARun) {
    window->loop().runFrames(5);
    const auto opened = window->stage()->captureWindow();
    ASSERT_NE(opened, nullptr) << "the window has OpenGL";
    const double openedScale = opened->width() / 750.0;
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->stage()->windowID());
    double scale = 1.0;
    double left = 0.0;
    double top = 0.0;
    for (const auto& [width, height] : {std::pair{500, 700}, std::pair{1200, 800}}) {
        const std::string name = std::to_string(width) + " x " + std::to_string(height);
        SDL_SetWindowSize(sdlWindow, width, height);
        window->loop().runFrames(2);
        const auto shown = window->stage()->captureWindow();
        ASSERT_EQ(shown->width(), width) << name;
        ASSERT_EQ(shown->height(), height) << name;
        testsupport::saveScreenshot(*shown, "game-window-" + std::to_string(width) + "x" + std::to_string(height));
        scale = std::min(width / 750.0, height / 1334.0);
        left = (width - 750 * scale) / 2;
        top = (height - 1334 * scale) / 2;
        // Points of the stage a pixel apart in the window as opened and in this one, away from the edges.
        int differing = 0;
        int samples = 0;
        for (double y = 10; y < 1334; y += 33) {
            for (double x = 10; x < 750; x += 37) {
                const std::uint32_t before = opened->getPixel32(static_cast<int>(x * openedScale),
                                                                static_cast<int>(y * openedScale));
                const std::uint32_t now =
                    shown->getPixel32(static_cast<int>(left + x * scale), static_cast<int>(top + y * scale));
                differing += channelDistance(before, now) > 24;
                ++samples;
            }
        }
        EXPECT_LT(differing, samples / 10) << name << ": the whole stage, centred, at the scale that fits";
        int notBlack = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool onBar = x < static_cast<int>(left) - 1 || x > static_cast<int>(left + 750 * scale) + 1 ||
                                   y < static_cast<int>(top) - 1 || y > static_cast<int>(top + 1334 * scale) + 1;
                notBlack += onBar && shown->getPixel32(x, y) != 0xFF000000u;
            }
        }
        EXPECT_EQ(notBlack, 0) << name << ": pixels of the bars beside the stage that are not the stage colour";
    }

    const auto& manager = *window->game()->gameManager();
    const auto& start = *manager.splashPanel()->btn_start;
    platform::Rectangle bounds;
    start.getBounds(start.stage(), bounds);
    // The engine's stage is half the device screen's pixels.
    const double stageX = (bounds.x + bounds.width / 2) * 2;
    const double stageY = (bounds.y + bounds.height / 2) * 2;
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event click{};
        click.type = type;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.windowID = window->stage()->windowID();
        click.button.x = static_cast<int>(std::lround(left + stageX * scale));
        click.button.y = static_cast<int>(std::lround(top + stageY * scale));
        ASSERT_EQ(SDL_PushEvent(&click), 1) << SDL_GetError();
    }
    window->loop().runFrames(3);
    EXPECT_EQ(manager.splashPanel()->parent(), nullptr) << "the title panel was left";
    EXPECT_TRUE(manager.gameView()->isRunning()) << "a run started";
}

// A window taller than a bitmap of its size can be (a portrait 8K screen) with the log console
// open: the native display list is drawn at the device screen's size and scaled up with the game's
// frame, and the game plays on.
TEST_F(GameWindowGlResized, AWindowResizedBeyondTheLargestBitmapShowsTheOpenConsoleAndPlaysOn) {
    constexpr int WIDTH = 3080;
    constexpr int HEIGHT = 5480;
    SDL_SetWindowSize(SDL_GetWindowFromID(window->stage()->windowID()), WIDTH, HEIGHT);
    diagnostics::TrConsole::show();
    diagnostics::TrConsole& console = diagnostics::TrConsole::getInstance();
    console.expand();
    window->loop().runFrames(3);
    ASSERT_DOUBLE_EQ(window->stage()->displayScale(), std::min(WIDTH / 750.0, HEIGHT / 1334.0)) << "the window grew";
    const double scale = window->stage()->displayScale();
    const int top = static_cast<int>((HEIGHT - 1334 * scale) / 2);
    const auto open =
        window->stage()->captureWindow(top + static_cast<int>(std::ceil((console.y() + console.height()) * scale)) + 1);
    testsupport::saveScreenshot(*open, "game-window-large-console");
    diagnostics::TrConsole::show(false);
    window->loop().runFrames(2);
    const auto closed = window->stage()->captureWindow(open->height());
    int differing = 0;
    int samples = 0;
    for (double y = console.y() + 5; y < console.y() + console.height() - 5; y += 7) {
        for (double x = console.x() + 5; x < console.x() + console.width() - 5; x += 11) {
            const int windowX = static_cast<int>(x * scale);
            const int windowY = top + static_cast<int>(y * scale);
            differing += channelDistance(open->getPixel32(windowX, windowY), closed->getPixel32(windowX, windowY)) > 24;
            ++samples;
        }
    }
    EXPECT_GT(differing, samples / 2) << "the console over its part of the window";
    EXPECT_TRUE(window->game()->initialised());
}

// The game's window asked for the largest size X grants, by the game or from outside (as with no
// window manager): it ends within the desktop, which shows it whole, and the game plays on.
TEST_F(GameWindowGlResized, AWindowResizedToTheLargestSizeXGrantsEndsWithinTheDesktopAndTheGamePlaysOn) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->stage()->windowID());
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0) << SDL_GetError();
    const struct {
        const char* name;
        void (*resize)(SDL_Window*, int, int);
    } requests[] = {{"by the game", SDL_SetWindowSize}, {"from outside", testsupport::resizeFromOutside}};
    for (const auto& request : requests) {
        request.resize(sdlWindow, 32767, 32767);
        window->stage()->processNativeEvents();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow, &width, &height);
        ASSERT_LE(width, desktop.w) << request.name;
        ASSERT_LE(height, desktop.h) << request.name;
        window->loop().runFrames(2);
        EXPECT_EQ(window->stage()->captureWindow(1)->width(), width) << request.name << ": the window's pixels";
    }
    ASSERT_TRUE(playARunToItsEnd(*window)) << "a run is played to its end in the window as it ends";
}

// The game's window resized from outside to the largest size X grants at every turn for a while,
// each turn slowed (as on a machine whose every core is busy): nothing larger than the cap is ever
// drawn into, and the game goes on; then the window is back within the cap, on the desktop, the
// game is drawn in it again and plays on.
TEST_F(GameWindowGlResized, AWindowResizedFromOutsideDuringSlowTurnsIsDrawnOnlyWithinItsCapAndOnTheDesktop) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->stage()->windowID());
    const SDL_Point largest = testsupport::largestWindowSize();
    const SDL_Rect desktop = testsupport::desktopBounds();
    int turns = 0;
    const auto slowTurn = platform::NativeEventDispatcher::NativeListener::of([&turns, sdlWindow] {
        ++turns;
        testsupport::resizeFromOutside(sdlWindow, 32767, 32767);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    });
    // Between the turn's poll of window events and the game drawing its frame.
    window->stage()->addEventListener("enterFrame", slowTurn, std::numeric_limits<int>::max());
    bool timerRan = false;
    platform::setTimeout([&timerRan] { timerRan = true; }, 100);
    testsupport::takeSwappedFrames();
    window->loop().runFrames(8);
    for (const SDL_Point& swapped : testsupport::takeSwappedFrames()) {
        EXPECT_LE(swapped.x, largest.x) << "a frame was swapped to a window " << swapped.x << " x " << swapped.y;
        EXPECT_LE(swapped.y, largest.y) << "a frame was swapped to a window " << swapped.x << " x " << swapped.y;
    }
    EXPECT_GE(turns, 8) << "the game's steps went on, more than one a frame to keep up with real time";
    EXPECT_TRUE(timerRan) << "the game's timers went on";

    window->stage()->removeEventListener("enterFrame", slowTurn);
    // The window is asked back at most once a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    SDL_Rect shown = testsupport::windowSystemGeometry(sdlWindow);
    while ((shown.w > largest.x || shown.h > largest.y) && std::chrono::steady_clock::now() < deadline) {
        window->loop().runFrames(1);
        shown = testsupport::windowSystemGeometry(sdlWindow);
    }
    window->loop().runFrames(3);
    EXPECT_LE(shown.w, largest.x) << "the window is back within its cap";
    EXPECT_LE(shown.h, largest.y) << "the window is back within its cap";
    SDL_Rect onDesktop;
    ASSERT_TRUE(SDL_IntersectRect(&shown, &desktop, &onDesktop));
    EXPECT_TRUE(SDL_RectEquals(&onDesktop, &shown)) << "the window lies on the desktop, from " << shown.x << ", "
                                                    << shown.y << ": " << shown.w << " x " << shown.h;
    EXPECT_FALSE(testsupport::takeSwappedFrames().empty()) << "the game is drawn in the window again";
    const auto picture = window->stage()->captureWindow(400);
    ASSERT_NE(picture, nullptr) << "the window is drawn into";
    EXPECT_GT(colourCount(*picture), 50u) << "the window is blank";
    ASSERT_TRUE(playARunToItsEnd(*window)) << "a run is played to its end in the window as it ends";
}

// The window game made and destroyed twice in one process, each time after a run that showed the
// ad banner: its services go with it, so nothing of it is left to run (nor to run while the
// process's statics are destroyed), and the next game starts them anew.
// The window's own key events and a game controller plugged in while the game runs, as a player
// uses them: Enter starts a run from the title, Up held holds the up arrow until let go, the
// controller's D-pad down holds the down arrow until the controller is pulled out, Escape pauses
// the run and resumes it.
TEST_F(GameWindowGl, KeysAndAGameControllerSteerStartAndPauseTheRun) {
    openInitialisedWindow();
    testsupport::VirtualController controller;
    const game::GameView& view = *window->game()->gameManager()->gameView();
    const vovuvuzo::Vovuvuzo& engine = *window->game()->engine();
    const auto key = [this](SDL_Keycode symbol, Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window->stage()->windowID();
        event.key.keysym.sym = symbol;
        SDL_PushEvent(&event);
        window->loop().runFrames(1);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!view.isMoving() && std::chrono::steady_clock::now() < deadline) {
        key(SDLK_RETURN, SDL_KEYDOWN);
        key(SDLK_RETURN, SDL_KEYUP);
    }
    ASSERT_TRUE(view.isMoving()) << "Enter never started a run";

    key(SDLK_UP, SDL_KEYDOWN);
    EXPECT_EQ(view.touchState, 1);
    key(SDLK_UP, SDL_KEYUP);
    EXPECT_EQ(view.touchState, 0);
    controller.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    window->loop().runFrames(1);
    EXPECT_EQ(view.touchState, 2) << "the controller's D-pad did not steer";
    controller.unplug();
    window->loop().runFrames(1);
    EXPECT_EQ(view.touchState, 0) << "the controller pulled out still holds the down arrow";

    key(SDLK_ESCAPE, SDL_KEYDOWN);
    key(SDLK_ESCAPE, SDL_KEYUP);
    EXPECT_FALSE(engine.isStarted()) << "Escape did not pause the run";
    key(SDLK_ESCAPE, SDL_KEYDOWN);
    EXPECT_TRUE(engine.isStarted()) << "Escape did not resume the run";
}

// Turns until the window shows no new frame for a second of turns in a row (false when it still shows
// them after a minute).
bool runUntilStill(game::GameWindow& window) {
    constexpr int STILL_TURNS = 60;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int stillTurns = 0;
    while (stillTurns < STILL_TURNS) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        const std::uint64_t shown = window.stage()->framesShown();
        window.loop().runFrames(1);
        stillTurns = window.stage()->framesShown() == shown ? stillTurns + 1 : 0;
    }
    return true;
}

// Once its count-up is over nothing on the end panel moves: the game plays on (its steps run) but
// draws and shows nothing until something changes, and a change shows in the turn it happens.
TEST_F(GameWindowGl, TheSettledEndPanelShowsNothingNewUntilSomethingChanges) {
    openInitialisedWindow();
    ASSERT_TRUE(playARunToItsEnd(*window));
    ASSERT_TRUE(runUntilStill(*window)) << "the end panel never stands still";
    EXPECT_TRUE(window->game()->engine()->isStarted()) << "the game still steps";

    const std::uint64_t shown = window->stage()->framesShown();
    window->game()->gameManager()->gameEndPanel()->setAlpha(0.5);
    window->loop().runFrames(1);
    EXPECT_EQ(window->stage()->framesShown(), shown + 1) << "a change is shown in the turn it happens";
    ASSERT_TRUE(runUntilStill(*window)) << "the end panel does not stand still again";

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->stage()->windowID();
    key.key.keysym.sym = SDLK_l;
    SDL_PushEvent(&key);
    const std::uint64_t beforeLeaderboard = window->stage()->framesShown();
    window->loop().runFrames(1);
    EXPECT_GT(window->stage()->framesShown(), beforeLeaderboard) << "the leaderboard shows in the turn it opens";
    EXPECT_TRUE(runUntilStill(*window)) << "the leaderboard over the end panel never stands still";
}

TEST_F(GameWindowGl, AWindowGameMadeTwiceLeavesNothingOfItRunningAfterEach) {
    for (int round = 1; round <= 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(openInitialisedWindow()) << round;
        ASSERT_TRUE(playARunToItsEnd(*window)) << round;
        window->loop().runFrames(2);
        ASSERT_FALSE(platform::UIWindow::keyWindow()->subviews().empty()) << round << ": the banner shows";
        window.reset();
        EXPECT_EQ(platform::TimerQueue::nextDueTime(), std::nullopt) << round << ": a timer of the game is left";
        EXPECT_THROW(services::AdManager::getInstance(), platform::Error) << round << ": the ad manager is left";
        EXPECT_TRUE(platform::UIWindow::keyWindow()->subviews().empty()) << round << ": a view of an extension is left";
    }
}

// The terminal the game was started from closes right after a run: the game ends as on SIGTERM,
// through its orderly exit, and the run is in the records.
TEST_F(GameWindowGl, AHangupRightAfterARunEndsTheGameWithTheRunSaved) {
    // The application announces its exit once: this game's exit gets an application of its own,
    // and a record keeper that listens to it.
    const auto previous = platform::NativeApplication::nativeApplication();
    platform::NativeApplication::setNativeApplication(std::make_shared<platform::NativeApplication>());
    services::SaveManager::reset();
    ASSERT_NO_FATAL_FAILURE(openInitialisedWindow());
    ASSERT_TRUE(playARunToItsEnd(*window));
    ASSERT_EQ(::raise(SIGHUP), 0);
    window->run();
    window.reset();
    EXPECT_EQ(storedPlayTime(), 1) << "the run is saved";
    platform::NativeApplication::setNativeApplication(previous);
}

// How the game stands when a window manager's close arrives.
enum class CloseMoment { BeforeTheFirstTurn, PausedByFocusLoss, DuringTheEndPanelsTweens, BetweenTwoEventPolls };

// Brings the game in the window to the moment and sends the close there; the close of
// BetweenTwoEventPolls is sent after this turn's poll, from its frame.
void closeAtMoment(game::GameWindow& window, CloseMoment moment) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window.stage()->windowID());
    if (moment == CloseMoment::PausedByFocusLoss) {
        SDL_Event focusLost{};
        focusLost.type = SDL_WINDOWEVENT;
        focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        focusLost.window.windowID = window.stage()->windowID();
        SDL_PushEvent(&focusLost);
        window.loop().runFrames(2);
        EXPECT_FALSE(window.game()->engine()->isStarted()) << "the game pauses when the window loses the focus";
    }
    if (moment == CloseMoment::DuringTheEndPanelsTweens) {
        ASSERT_TRUE(playARunToItsEnd(window));
    }
    if (moment != CloseMoment::BetweenTwoEventPolls) {
        testsupport::sendWindowManagerClose(sdlWindow);
        return;
    }
    // Goes with the window's stage.
    window.stage()->addEventListener(
        "enterFrame", platform::NativeEventDispatcher::NativeListener::of([sdlWindow, sent = false]() mutable {
            if (!sent) testsupport::sendWindowManagerClose(sdlWindow);
            sent = true;
        }));
}

// A window manager's close (WM_DELETE_WINDOW on X11) at each moment where one might be lost: the
// loop ends within a few frames and the application announces its exit (a run just ended is saved).
TEST_F(GameWindowGl, AWindowManagersCloseEndsTheGameAtEveryMoment) {
    const auto previous = platform::NativeApplication::nativeApplication();
    const struct {
        const char* name;
        CloseMoment moment;
    } moments[] = {{"before the first turn", CloseMoment::BeforeTheFirstTurn},
                   {"paused by focus loss", CloseMoment::PausedByFocusLoss},
                   {"during the end panel's tweens", CloseMoment::DuringTheEndPanelsTweens},
                   {"between two event polls", CloseMoment::BetweenTwoEventPolls}};
    for (const auto& each : moments) {
        // Each game's exit is announced by an application of its own, to a record keeper of its own.
        const auto application = std::make_shared<platform::NativeApplication>();
        platform::NativeApplication::setNativeApplication(application);
        services::SaveManager::reset();
        bool exiting = false;
        application->addEventListener(platform::NativeApplication::EXITING,
                                      platform::NativeEventDispatcher::NativeListener::of([&exiting] { exiting = true; }));
        if (each.moment == CloseMoment::BeforeTheFirstTurn) {
            openWindow();
        } else {
            ASSERT_NO_FATAL_FAILURE(openInitialisedWindow()) << each.name;
        }
        ASSERT_NO_FATAL_FAILURE(closeAtMoment(*window, each.moment)) << each.name;
        window->loop().runFrames(10);
        EXPECT_TRUE(window->stage()->closeRequested()) << each.name << ": the close was lost";
        EXPECT_TRUE(exiting) << each.name << ": the application did not announce its exit";
        window.reset();
        if (each.moment == CloseMoment::DuringTheEndPanelsTweens) {
            EXPECT_EQ(storedPlayTime(), 1) << each.name << ": the run is saved";
        }
        platform::NativeApplication::setNativeApplication(previous);
    }
}

constexpr const char* DISPLAY_SERVER_PID = "QM_TEST_DISPLAY_SERVER_PID";

// The game of the test below, in a process of its own that the test starts: a run played to its
// end in a window on the display server the test started, whose server it then stops.
TEST(GameWindowDisplayLossGl, DisplayServerStoppedInAChildProcess) {
    const char* server = std::getenv(DISPLAY_SERVER_PID);
    if (!server) GTEST_SKIP() << "the game of the display-loss test, started by it";
    platform::SoftwareGlDriver::keepLoaded();
    const testsupport::DeviceSwitches switches("iphone");
    const testsupport::AssetPackDirectory pack;
    game::GameWindow window(platform::DeviceProfile::named("iphone"));
    ASSERT_TRUE(runUntilInitialised(window));
    ASSERT_TRUE(playARunToItsEnd(window));
    ::kill(std::atoi(server), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) window.loop().runFrames(1);
    ADD_FAILURE() << "the game went on without its display";
}

// The X server of the game's window goes away (the desktop session ends) right after a run: the
// run is in the records before the process ends.
TEST(GameWindowDisplayLossGl, LosingTheDisplayServerRightAfterARunSavesTheRunBeforeTheProcessEnds) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on a virtual X display only";
    const testsupport::TempFolder folder;
    const testsupport::TemporaryStorage storage;
    const testsupport::DisplayServer server(folder.path(), "1600x1200x24");
    ASSERT_FALSE(server.name().empty()) << server.serverOutput();
    const testsupport::ChildProcess game = testsupport::ChildProcess::run(
        {"/proc/self/exe", "--gtest_filter=GameWindowDisplayLossGl.DisplayServerStoppedInAChildProcess"}, folder.native("game.txt"),
        // Through GLX, the game's own way to X: Mesa's EGL on X11 notices a lost server only after
        // seconds.
        {"DISPLAY=" + server.name(), "SDL_VIDEO_X11_FORCE_EGL=0",
         std::string(DISPLAY_SERVER_PID) + "=" + std::to_string(server.serverProcess())});
    EXPECT_EQ(game.exitStatus, 1) << game.output;
    EXPECT_EQ(storedPlayTime(), 1) << "the run is saved: " << game.output;
}

constexpr const char* FULL_SCREEN_CHILD = "QM_TEST_FULL_SCREEN_CHILD";

// A key pressed and released in the window, with these modifiers held.
void pressKeyInWindow(game::GameWindow& window, SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event press{};
        press.type = type;
        press.key.windowID = window.stage()->windowID();
        press.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        press.key.keysym.sym = key;
        press.key.keysym.mod = modifiers;
        SDL_PushEvent(&press);
    }
}

// Frames until the window has this place and size as its window system has them; its geometry then
// (the last one seen after a minute).
SDL_Rect runUntilGeometry(game::GameWindow& window, const SDL_Rect& wanted) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window.stage()->windowID());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    SDL_Rect geometry = testsupport::windowSystemGeometry(sdlWindow);
    while (!SDL_RectEquals(&geometry, &wanted) && std::chrono::steady_clock::now() < deadline) {
        window.loop().runFrames(1);
        geometry = testsupport::windowSystemGeometry(sdlWindow);
    }
    return geometry;
}

// Whether the columns of the picture left and right of the centred screen of this width are all
// black, and the screen between them is not blank.
bool letterboxedBetweenBars(const platform::BitmapData& picture, int screenWidth) {
    const int left = (picture.width() - screenWidth) / 2;
    for (int y = 0; y < picture.height(); y += 7) {
        for (const int x : {0, left - 2, picture.width() - left + 1, picture.width() - 1}) {
            if (picture.getPixel32(x, y) != 0xFF000000u) return false;
        }
    }
    return left > 2 && colourCount(picture) > 50;
}

// Run by the test below in a process of its own, on a display server under a window manager that
// grants full screen: the game's window placed and sized as a player might, a run started, then
// full screen by F11: the window covers the screen, the game letterboxed between bars, the run
// going on; back by Alt+Enter to the place and size from before, the run going on. Then a window
// started full screen covers the screen at once, and F11 gives it the size and place it opened at.
TEST(GameWindowFullScreenGl, ToggledInAChildProcess) {
    if (!std::getenv(FULL_SCREEN_CHILD)) GTEST_SKIP() << "the game of the full-screen test, started by it";
    platform::SoftwareGlDriver::keepLoaded();
    const testsupport::DeviceSwitches switches("iphone");
    const testsupport::AssetPackDirectory pack;
    const SDL_Rect screen{0, 0, 1600, 1200};
    // The device screen scaled to the screen's height.
    const int screenWidth = static_cast<int>(750 * 1200.0 / 1334);
    std::optional<game::GameWindow> window(std::in_place, platform::DeviceProfile::named("iphone"));
    ASSERT_TRUE(runUntilInitialised(*window));
    const auto& manager = *window->game()->gameManager();
    const auto& start = *manager.splashPanel()->btn_start;
    platform::Rectangle bounds;
    start.getBounds(start.stage(), bounds);
    clickOnStage(*window, (bounds.x + bounds.width / 2) * 2, (bounds.y + bounds.height / 2) * 2);
    window->loop().runFrames(3);
    ASSERT_TRUE(manager.gameView()->isRunning()) << "a run started";
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->stage()->windowID());
    const SDL_Rect chosen{150, 120, 500, 700};
    SDL_SetWindowSize(sdlWindow, chosen.w, chosen.h);
    SDL_SetWindowPosition(sdlWindow, chosen.x, chosen.y);
    const SDL_Rect placed = runUntilGeometry(*window, chosen);
    ASSERT_TRUE(SDL_RectEquals(&placed, &chosen))
        << "placed at " << placed.x << ", " << placed.y << ": " << placed.w << " x " << placed.h;

    pressKeyInWindow(*window, SDLK_F11);
    const SDL_Rect full = runUntilGeometry(*window, screen);
    EXPECT_TRUE(SDL_RectEquals(&full, &screen)) << "full screen: " << full.x << ", " << full.y << ": " << full.w
                                                << " x " << full.h;
    window->loop().runFrames(2);
    const auto shown = window->stage()->captureWindow();
    ASSERT_NE(shown, nullptr);
    testsupport::saveScreenshot(*shown, "game-window-full-screen");
    EXPECT_EQ(shown->width(), screen.w) << "the frame is drawn at the screen's size";
    EXPECT_EQ(shown->height(), screen.h) << "the frame is drawn at the screen's size";
    EXPECT_TRUE(letterboxedBetweenBars(*shown, screenWidth)) << "the game between black bars";
    EXPECT_TRUE(manager.gameView()->isRunning()) << "the run goes on in full screen";

    pressKeyInWindow(*window, SDLK_RETURN, KMOD_LALT);
    const SDL_Rect back = runUntilGeometry(*window, placed);
    EXPECT_TRUE(SDL_RectEquals(&back, &placed)) << "back at " << back.x << ", " << back.y << ": " << back.w << " x "
                                                << back.h;
    window->loop().runFrames(2);
    EXPECT_EQ(window->stage()->captureWindow(1)->width(), placed.w) << "the frame is drawn at the window's size";
    EXPECT_TRUE(manager.gameView()->isRunning()) << "the run goes on in the window";

    window.reset();
    window.emplace(platform::DeviceProfile::named("iphone"), true);
    const SDL_Rect started = runUntilGeometry(*window, screen);
    EXPECT_TRUE(SDL_RectEquals(&started, &screen)) << "started full screen: " << started.w << " x " << started.h;
    pressKeyInWindow(*window, SDLK_F11);
    window->loop().runFrames(2);
    const SDL_Rect opened = testsupport::windowSystemGeometry(SDL_GetWindowFromID(window->stage()->windowID()));
    EXPECT_LT(opened.w, screen.w) << "the window it opened at";
    EXPECT_LT(opened.h, screen.h) << "the window it opened at";
}

// The game's window under a window manager that grants full screen (openbox), toggled as a player
// toggles it (the game in a process of its own, above).
TEST(GameWindowFullScreenGl, FullScreenCoversTheScreenLetterboxedAndGivesBackTheWindowsPlace) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on a virtual X display only";
    const testsupport::TempFolder folder;
    const testsupport::TemporaryStorage storage;
    const testsupport::DisplayServer server(folder.path(), "1600x1200x24",
                                            testsupport::DisplayServer::WindowManager::Openbox);
    ASSERT_FALSE(server.name().empty()) << server.serverOutput();
    const testsupport::ChildProcess game = testsupport::ChildProcess::run(
        {"/proc/self/exe", "--gtest_filter=GameWindowFullScreenGl.ToggledInAChildProcess"}, folder.native("game.txt"),
        {"DISPLAY=" + server.name(), "SDL_VIDEO_X11_FORCE_EGL=0", std::string(FULL_SCREEN_CHILD) + "=1"});
    EXPECT_EQ(game.exitStatus, 0) << game.output;
    EXPECT_NE(game.output.find("[  PASSED  ] 1 test"), std::string::npos) << game.output;
}

// The game's executable in a window on a display server of the test's own, with or without a
// window manager, stopped again and again at moments of every kind, from its launch on, as a
// terminal stops it (Ctrl-Z, a read or a write from the background) and, under a window manager,
// as a debugger or SIGSTOP does: every time another program's round trip to the server is answered
// while the game stands stopped. Then the game goes on and ends as SIGTERM ends it.
TEST(GameWindowStopsGl, AStoppedGameNeverHoldsTheDisplayServer) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on a virtual X display only";
    const struct {
        const char* name;
        testsupport::DisplayServer::WindowManager manager;
        std::vector<int> signals;
    } setups[] = {
        {"without a window manager", testsupport::DisplayServer::WindowManager::Absent, {SIGTSTP, SIGTTIN, SIGTTOU}},
        {"under a window manager", testsupport::DisplayServer::WindowManager::Twm, {SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP}}};
    constexpr int STOPS = 300;
    std::mt19937 random(54);
    for (const auto& setup : setups) {
        const testsupport::TempFolder folder;
        const testsupport::TemporaryStorage storage;
        testsupport::DisplayServer server(folder.path(), "1600x1200x24", setup.manager);
        ASSERT_FALSE(server.name().empty()) << setup.name << ": " << server.serverOutput();
        const std::string output = folder.native("game.txt");
        const pid_t game = testsupport::ChildProcess::start({QM_GAME_EXECUTABLE}, output, {"DISPLAY=" + server.name()},
                                                            testsupport::ChildProcess::Group::OwnGroup);
        ASSERT_GT(game, 0) << setup.name;
        int stops = 0;
        // The signal of a stop during which other programs waited on the server.
        int heldBy = 0;
        while (stops < STOPS && heldBy == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            const int signal = setup.signals[stops++ % setup.signals.size()];
            ::kill(game, signal);
            int status = 0;
            // A game that ended fails its exit status below.
            if (::waitpid(game, &status, WUNTRACED) != game || !WIFSTOPPED(status)) break;
            std::future<void> roundTrip = server.roundTrip();
            if (roundTrip.wait_for(std::chrono::minutes(1)) != std::future_status::ready) heldBy = signal;
            ::kill(game, SIGCONT);
            roundTrip.wait();
        }
        if (setup.manager != testsupport::DisplayServer::WindowManager::Absent) {
            EXPECT_TRUE(server.framesWindowTitled("Quartz Meadow")) << setup.name << ": the window manager took the window";
        }
        // Stopped so often, a slow build may still be starting, which SIGTERM would end with status 1:
        // the game is given the time to reach its title first.
        EXPECT_TRUE(testsupport::ChildProcess::awaitOutput(game, output, "Game:com.vorn.quartzmeadow")) << setup.name;
        ::kill(game, SIGTERM);
        const testsupport::ChildProcess ended = testsupport::ChildProcess::finish(game, output);
        EXPECT_EQ(heldBy, 0) << setup.name << ": other programs waited on the server for a minute while the game "
                             << "stood stopped by " << strsignal(heldBy) << ", at stop " << stops;
        EXPECT_EQ(ended.exitStatus, 0) << setup.name << ": " << ended.output;
    }
}

// A display number that no X server serves here (none has its socket or its lock file).
std::string unservedDisplay() {
    int number = 1000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    return ":" + std::to_string(number);
}

// Whether the child ends by itself within a minute; it is left to be reaped by finish().
bool endsWithinAMinute(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The child started with its output in `outputFile`, once it has ended; ended by SIGTERM when it is
// still running after a minute (a game playing where it should not).
testsupport::ChildProcess finishWithinAMinute(pid_t child, const std::string& outputFile) {
    if (!endsWithinAMinute(child)) ::kill(child, SIGTERM);
    return testsupport::ChildProcess::finish(child, outputFile);
}

// Half the cores of the machine kept busy for as long as this lives, as other programs would keep
// them (the suite's other tests take the rest).
class BusyCores {
public:
    BusyCores() {
        for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency() / 2); ++core) {
            mThreads.emplace_back([this] {
                while (!mStop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyCores() {
        mStop = true;
        for (auto& thread : mThreads) thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// The game's executable under a window manager, on a busy machine, closed as a
// window manager closes it right after its window is mapped (at once, or a little later, into
// its set-up), many times over: each close ends the game as any close does, with status 0.
TEST(GameWindowCloses, AWindowManagersCloseRightAfterTheWindowIsMappedEndsTheGame) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on a virtual X display only";
    constexpr int LAUNCHES = 16;
    const testsupport::TempFolder folder;
    const testsupport::TemporaryStorage storage;
    testsupport::DisplayServer server(folder.path(), "1600x1200x24", testsupport::DisplayServer::WindowManager::Twm);
    ASSERT_FALSE(server.name().empty()) << server.serverOutput();
    const BusyCores busy;
    std::mt19937 random(61);
    for (int launch = 0; launch < LAUNCHES; ++launch) {
        const std::string output = folder.native("game-" + std::to_string(launch) + ".txt");
        const pid_t game = testsupport::ChildProcess::start({QM_GAME_EXECUTABLE}, output, {"DISPLAY=" + server.name()});
        ASSERT_GT(game, 0) << launch;
        const unsigned long window = server.mappedWindowTitled("Quartz Meadow", game);
        // Half the closes at once, the others up to a tenth of a second into the game's set-up.
        if (launch % 2) std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
        if (window) server.sendClose(window);
        const bool closed = endsWithinAMinute(game);
        const testsupport::ChildProcess ended = finishWithinAMinute(game, output);
        ASSERT_NE(window, 0u) << launch << ": the window was never mapped: " << ended.output;
        EXPECT_TRUE(closed) << "launch " << launch << ": the close was lost (the game played on until SIGTERM)";
        EXPECT_EQ(ended.exitStatus, 0) << "launch " << launch << ": " << ended.output;
    }
}

// The lines of a text that start with `start`: the game's own, where libraries and a sanitizer may
// write lines of theirs.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0) found.push_back(line);
    }
    return found;
}

// The files under a folder, lock files left out.
std::vector<std::filesystem::path> filesOtherThanLocks(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != platform::FolderLock::FILE_NAME) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// Whether a record file (not a lock) lies under the folder, once one does or after a minute: the
// game that writes it runs its loop.
bool recordAppearsUnder(const std::filesystem::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!filesOtherThanLocks(folder).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The game's one line where libraries and a sanitizer may write lines of theirs; empty when it
// wrote no line or more than one.
std::string theGamesLine(const std::string& output) {
    const std::vector<std::string> said = linesStartingWith(output, "quartzmeadow: ");
    return said.size() == 1 ? said[0] : "";
}

// The records under the data home are as before the game (none), and the next launch takes them.
void expectRecordsLeftAlone(const testsupport::TemporaryStorage& storage, const std::string& launch) {
    EXPECT_EQ(filesOtherThanLocks(storage.dataHome()), std::vector<std::filesystem::path>()) << launch;
    const platform::FolderLock next(platform::File::applicationStorageDirectory());
    EXPECT_TRUE(next.held()) << launch << ": the next launch is turned away";
}

// The game's executable launched for a window where no display shows one (no display named, or
// one that nobody serves, where SDL would fall back on its offscreen driver by itself): one line
// names the display tried, SDL's reason where SDL tried it, and how to play without a window, the
// exit status is 1, and the records are left alone (no record written, no lock kept that would
// turn the next launch away). Whereas a video driver the user names is kept, even one that shows
// nothing: the game plays until SIGTERM.
TEST(GameWindowLaunch, WhereNoDisplayShowsTheWindowTheGameSaysSoAndLeavesTheRecordsAlone) {
    const std::string unserved = unservedDisplay();
    const struct {
        const char* name;
        const char* display;
        const char* driver;
        // What the line says of the display tried; empty where the game plays.
        std::string said;
    } launches[] = {
        {"no display", nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a display that nobody serves", unserved.c_str(), nullptr,
         "DISPLAY=\"" + unserved + "\" cannot be opened: it refuses the connection ("},
        {"the offscreen driver named by the user", nullptr, "offscreen", ""}};
    for (const auto& launch : launches) {
        const testsupport::TempFolder folder;
        const testsupport::TemporaryStorage storage;
        const testsupport::ScopedEnvironment display("DISPLAY", launch.display);
        const testsupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        const testsupport::ScopedEnvironment driver("SDL_VIDEODRIVER", launch.driver);
        const std::string output = folder.native("game.txt");
        const pid_t game = testsupport::ChildProcess::start({QM_GAME_EXECUTABLE}, output);
        ASSERT_GT(game, 0) << launch.name;
        if (launch.said.empty()) {
            EXPECT_TRUE(recordAppearsUnder(storage.dataHome())) << launch.name << ": the game plays";
            ::kill(game, SIGTERM);
            const testsupport::ChildProcess ended = finishWithinAMinute(game, output);
            EXPECT_EQ(ended.exitStatus, 0) << launch.name << ": " << ended.output;
            continue;
        }
        const testsupport::ChildProcess ended = finishWithinAMinute(game, output);
        EXPECT_EQ(ended.exitStatus, 1) << launch.name << ": " << ended.output;
        const std::string said = theGamesLine(ended.output);
        EXPECT_NE(said.find(launch.said), std::string::npos) << launch.name << ": " << ended.output;
        EXPECT_NE(said.find("--headless"), std::string::npos) << launch.name << ": " << ended.output;
        expectRecordsLeftAlone(storage, launch.name);
    }
}

// The game launched on a display of the test's own, without a display server behind it, with
// the records in a data home of the test's own; the game's line and status once it ended.
struct FailedLaunch {
    testsupport::ChildProcess ended;
    std::string said;
    bool endedByItself = false;
};

// The game is started through `launcher` (a command and its arguments before the game's) when one is given.
FailedLaunch launchOn(const std::string& display, const testsupport::TempFolder& folder,
                      const std::function<void(pid_t)>& meanwhile = {}, std::vector<std::string> launcher = {}) {
    const testsupport::ScopedEnvironment named("DISPLAY", display.c_str());
    const testsupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    const testsupport::ScopedEnvironment driver("SDL_VIDEODRIVER", nullptr);
    const std::string output = folder.native("game.txt");
    launcher.emplace_back(QM_GAME_EXECUTABLE);
    const pid_t game = testsupport::ChildProcess::start(launcher, output);
    if (game <= 0) return {};
    if (meanwhile) meanwhile(game);
    FailedLaunch launch;
    launch.endedByItself = endsWithinAMinute(game);
    if (!launch.endedByItself) ::kill(game, SIGKILL);
    launch.ended = testsupport::ChildProcess::finish(game, output);
    launch.said = theGamesLine(launch.ended.output);
    return launch;
}

// X displays that take the connection but then fail it as a display should not, every time: the
// game asks each twice, then says in one line why it cannot be opened, told apart from the others,
// with status 1 and the records left alone; never Xlib's own line or exit.
TEST(GameWindowLaunch, ADisplayThatBreaksOrRefusesTheConnectionIsTriedTwiceAndSaidWhy) {
    using Fault = testsupport::FlakyDisplay::Fault;
    const struct {
        const char* name;
        Fault fault;
        const char* said;
    } displays[] = {{"a display that hangs up at once", Fault::HangUpAtOnce,
                     "cannot be opened: it breaks the connection (it hung up before its first answer)"},
                    {"a display that refuses the authorisation", Fault::RefuseAuthorisation,
                     "cannot be opened: it refuses the authorisation (No protocol specified)"}};
    for (const auto& each : displays) {
        const testsupport::TempFolder folder;
        const testsupport::TemporaryStorage storage;
        const testsupport::FlakyDisplay display("", each.fault, {});
        ASSERT_FALSE(display.name().empty()) << "a display number of its own";
        const FailedLaunch launch = launchOn(display.name(), folder);
        EXPECT_EQ(launch.ended.exitStatus, 1) << each.name << ": " << launch.ended.output;
        EXPECT_NE(launch.said.find("DISPLAY=\"" + display.name() + "\" " + each.said), std::string::npos)
            << each.name << ": " << launch.ended.output;
        EXPECT_EQ(display.clients(), 2) << each.name << ": asked twice";
        expectRecordsLeftAlone(storage, each.name);
    }
}

// Whether the signal waits to be delivered to the process, as its status in /proc tells.
bool signalPending(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
        if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0) return true;
    }
    return false;
}

// A display that takes the connection and never answers holds the game in its start, where each of
// SIGINT, SIGTERM and SIGHUP ends it with one line that says what it waited for, status 1 and the
// records left alone. A signal the game was started with ignored (`nohup`, `env --ignore-signal`)
// stays ignored: sent first, and taken by the process, it leaves the game waiting for the next.
TEST(GameWindowLaunch, ADisplayThatNeverAnswersLeavesTheGameToEndOnEachSignalNotIgnoredAtLaunch) {
    const struct {
        const char* name;
        // The signal ignored at launch and sent first, or 0.
        int ignored;
        int signal;
    } signals[] = {{"SIGINT", 0, SIGINT},        {"SIGTERM", 0, SIGTERM},    {"SIGHUP", 0, SIGHUP},
                   {"SIGTERM", SIGHUP, SIGTERM}, {"SIGHUP", SIGINT, SIGHUP}, {"SIGINT", SIGTERM, SIGINT}};
    for (const auto& each : signals) {
        const std::string ignored = each.ignored ? sigabbrev_np(each.ignored) : "";
        const std::string name = std::string(each.name) + (each.ignored ? " after the ignored " + ignored : "");
        const testsupport::TempFolder folder;
        const testsupport::TemporaryStorage storage;
        const testsupport::FlakyDisplay silent("", testsupport::FlakyDisplay::Fault::NeverAnswer, {});
        ASSERT_FALSE(silent.name().empty()) << "a display number of its own";
        std::vector<std::string> launcher;
        if (each.ignored) launcher = {"/usr/bin/env", "--ignore-signal=" + ignored};
        const auto signalWhileWaiting = [&silent, &each](pid_t game) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (silent.clients() == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (each.ignored) {
                ::kill(game, each.ignored);
                // A handled signal would now be under way: the next one comes after it.
                while (signalPending(game, each.ignored) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            ::kill(game, each.signal);
        };
        const FailedLaunch launch = launchOn(silent.name(), folder, signalWhileWaiting, launcher);
        EXPECT_TRUE(launch.endedByItself) << name << ": the game went on waiting";
        EXPECT_EQ(launch.ended.exitStatus, 1) << name << ": " << launch.ended.output;
        EXPECT_EQ(launch.said, "quartzmeadow: ended by " + std::string(each.name) + ": DISPLAY=\"" + silent.name() +
                                   "\" has not answered")
            << name << ": " << launch.ended.output;
        expectRecordsLeftAlone(storage, name);
    }
}

// The game launched on a display of the test's own, its output read through a pipe as it comes, with
// the records in a data home of the test's own: `onLine` hears each line of it the moment the game
// wrote it whole (with the game's process id). The game's output and status once it ended (killed
// when it has not ended after a minute).
testsupport::ChildProcess launchReadingLines(const std::string& display, const testsupport::TempFolder& folder,
                                             const std::function<void(pid_t, const std::string&)>& onLine) {
    const testsupport::ScopedEnvironment named("DISPLAY", display.c_str());
    const testsupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    const testsupport::ScopedEnvironment driver("SDL_VIDEODRIVER", nullptr);
    const std::string pipe = folder.native("game.pipe");
    testsupport::ChildProcess ended;
    if (::mkfifo(pipe.c_str(), 0600) != 0) return ended;
    // Open before the game opens its end, which would wait for a reader.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) return ended;
    const pid_t game = testsupport::ChildProcess::start({QM_GAME_EXECUTABLE}, pipe);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Until the game and what it started closed their ends of the pipe.
    while (game > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{reader, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        char bytes[4096];
        const ssize_t count = ::read(reader, bytes, sizeof(bytes));
        if (count == 0) break;
        for (ssize_t at = 0; at < count; ++at) {
            line += bytes[at];
            if (bytes[at] != '\n') continue;
            ended.output += line;
            line.pop_back();
            onLine(game, line);
            line.clear();
        }
    }
    ended.output += line;
    ::close(reader);
    if (game <= 0) return ended;
    if (!endsWithinAMinute(game)) ::kill(game, SIGKILL);
    int status = 0;
    if (::waitpid(game, &status, 0) == game && WIFEXITED(status)) ended.exitStatus = WEXITSTATUS(status);
    return ended;
}

// SIGHUP as the game ends after its "no display" line (the terminal closed as it ended), sent the
// moment the line is written, again and again: the game's line is its only one, never followed by
// a line for the signal (the first reason said wins), and the game ends with status 1.
TEST(GameWindowLaunch, AHangupAsTheGameEndsForWantOfADisplayLeavesItsOneLine) {
    constexpr int LAUNCHES = 12;
    const std::string unserved = unservedDisplay();
    const testsupport::TemporaryStorage storage;
    for (int launch = 0; launch < LAUNCHES; ++launch) {
        const testsupport::TempFolder folder;
        bool hungUp = false;
        const testsupport::ChildProcess ended =
            launchReadingLines(unserved, folder, [&hungUp](pid_t game, const std::string& line) {
                if (hungUp || line.rfind("quartzmeadow: ", 0) != 0) return;
                ::kill(game, SIGHUP);
                hungUp = true;
            });
        EXPECT_TRUE(hungUp) << launch << ": the game wrote no line of its own: " << ended.output;
        EXPECT_EQ(ended.exitStatus, 1) << launch << ": " << ended.output;
        const std::vector<std::string> said = linesStartingWith(ended.output, "quartzmeadow: ");
        ASSERT_EQ(said.size(), 1u) << launch << ": " << ended.output;
        EXPECT_NE(said[0].find("DISPLAY=\"" + unserved + "\" cannot be opened"), std::string::npos) << ended.output;
    }
    expectRecordsLeftAlone(storage, "after the launches");
}

// A display that answers but fails the game's first connection, as a busy server may now and then:
// the game tries it once more and plays (until SIGTERM).
TEST(GameWindowLaunch, ADisplayThatFailsOnceIsTriedAgainAndShowsTheWindow) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on a virtual X display only";
    const testsupport::TempFolder folder;
    const testsupport::TemporaryStorage storage;
    const testsupport::DisplayServer server(folder.path(), "1600x1200x24");
    ASSERT_FALSE(server.name().empty()) << server.serverOutput();
    const testsupport::FlakyDisplay flaky(server.name());
    ASSERT_FALSE(flaky.name().empty()) << "a display number of its own";
    const std::string output = folder.native("game.txt");
    const pid_t game = testsupport::ChildProcess::start({QM_GAME_EXECUTABLE}, output, {"DISPLAY=" + flaky.name()});
    ASSERT_GT(game, 0);
    EXPECT_TRUE(recordAppearsUnder(storage.dataHome())) << "the game plays";
    ::kill(game, SIGTERM);
    const testsupport::ChildProcess ended = finishWithinAMinute(game, output);
    EXPECT_EQ(ended.exitStatus, 0) << ended.output;
    EXPECT_GE(flaky.clients(), 2) << "the display was tried again";
}

// A display whose server answers a client's set-up and then is gone: when it does so every time,
// the game asks it twice and says why it cannot be opened; when it does so only to the connection
// SDL opens, after the game's own asking went well, the game still ends with its own line, never
// with Xlib's exit. Either way the status is 1 and the records are left alone.
TEST(GameWindowLaunch, ADisplayThatBreaksAfterItsFirstAnswerIsSaidSoAndNeverEndedByXlib) {
    if (!testsupport::windowsOnX11()) GTEST_SKIP() << "windows on a virtual X display only";
    const testsupport::TempFolder serverFolder;
    const testsupport::DisplayServer server(serverFolder.path(), "1600x1200x24");
    ASSERT_FALSE(server.name().empty()) << server.serverOutput();
    const struct {
        const char* name;
        std::set<int> faultyClients;
        const char* said;
        int clients;
    } displays[] = {
        {"every connection", {}, "cannot be opened: it breaks the connection (it hung up after its first answer)", 2},
        {"SDL's connection", {2}, "cannot be opened: it breaks the connection as it opens", 2}};
    for (const auto& each : displays) {
        const testsupport::TempFolder folder;
        const testsupport::TemporaryStorage storage;
        const testsupport::FlakyDisplay display(server.name(), testsupport::FlakyDisplay::Fault::HangUpAfterFirstAnswer,
                                                each.faultyClients);
        ASSERT_FALSE(display.name().empty()) << "a display number of its own";
        const FailedLaunch launch = launchOn(display.name(), folder);
        EXPECT_EQ(launch.ended.exitStatus, 1) << each.name << ": " << launch.ended.output;
        EXPECT_NE(launch.said.find("DISPLAY=\"" + display.name() + "\" " + each.said), std::string::npos)
            << each.name << ": " << launch.ended.output;
        EXPECT_EQ(launch.ended.output.find("X connection to"), std::string::npos) << each.name << ": Xlib's own line";
        EXPECT_GE(display.clients(), each.clients) << each.name;
        expectRecordsLeftAlone(storage, each.name);
    }
}

}  // namespace
