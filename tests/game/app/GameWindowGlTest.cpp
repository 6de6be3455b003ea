// The game in a window of SDL's offscreen driver (scripts/test-env sets it) or of X11 under xvfb-run, on
// the real clock.
#include "game/app/GameWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "game/app/GameManager.h"
#include "game/app/OpenGame.h"
#include "game/ui/SplashPanel.h"
#include "platform/app/NativeApplication.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/SdlStage.h"
#include "platform/system/DeviceProfile.h"
#include "support/AssetPack.h"
#include "support/DeviceSwitches.h"
#include "support/GlTestDevice.h"
#include "support/Screenshot.h"
#include "support/TemporaryStorage.h"

namespace {

// The share of pixels in which two pictures of the same size differ visibly.
double differingShare(const platform::BitmapData& a, const platform::BitmapData& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.getPixel32(x, y);
            const std::uint32_t q = b.getPixel32(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 8) {
                    ++differing;
                    break;
                }
            }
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

TEST(GameWindowGl, ShowsTheTitlePanelReadBackFromTheWindowAndQuitsCleanlyOnItsCloseEvent) {
    testsupport::keepMesaDriverMapped();
    const testsupport::DeviceSwitches switches("iphone");
    const testsupport::TemporaryStorage storage;
    const testsupport::AssetPackDirectory pack;
    std::weak_ptr<game::OpenGame> gameLeft;
    std::weak_ptr<platform::SdlStage> stageLeft;
    {
        game::GameWindow window(platform::DeviceProfile::named("iphone"));
        gameLeft = window.game();
        stageLeft = window.stage();
        window.loop().runFrames(1);
        const auto launchPicture = window.stage()->captureWindow();
        ASSERT_NE(launchPicture, nullptr) << "the window has OpenGL";

        ASSERT_TRUE(runUntilInitialised(window));
        window.loop().runFrames(5);
        const auto title = window.stage()->captureWindow();
        testsupport::saveScreenshot(*title, "game-window-title");
        ASSERT_EQ(title->width(), launchPicture->width());
        ASSERT_EQ(title->height(), launchPicture->height());
        EXPECT_GT(colourCount(*title), 50u) << "the window is blank";
        // The launch picture shares the sky and the meadow with the title panel, not its title and button.
        EXPECT_GT(differingShare(*title, *launchPicture), 0.15) << "the launch picture is still shown";

        // Without the title panel the window shows something else: what was read back is the panel.
        const auto& splash = window.game()->gameManager()->splashPanel();
        splash->setVisible(false);
        window.loop().runFrames(2);
        const auto withoutTitle = window.stage()->captureWindow();
        splash->setVisible(true);
        EXPECT_GT(differingShare(*title, *withoutTitle), 0.5) << "the title panel is not what the window shows";

        bool exiting = false;
        platform::NativeApplication::nativeApplication()->addEventListener(
            platform::NativeApplication::EXITING,
            platform::NativeEventDispatcher::NativeListener::of([&exiting] { exiting = true; }));
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = window.stage()->windowID();
        ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
        window.run();
        EXPECT_TRUE(exiting) << "the loop ended and the application announced its exit";
    }
    EXPECT_TRUE(gameLeft.expired()) << "the main object was released";
    EXPECT_TRUE(stageLeft.expired()) << "the window's stage was released";
}

}  // namespace
