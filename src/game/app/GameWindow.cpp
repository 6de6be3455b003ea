#include "game/app/GameWindow.h"

#include <cstdint>

#include "game/app/OpenGame.h"
#include "platform/stage/SdlStage.h"

namespace game {

namespace {

// The bars beside the game when the window's shape differs from the device screen's.
constexpr std::uint32_t STAGE_COLOR = 0x000000;

std::shared_ptr<platform::SdlStage> openStage(const platform::DeviceProfile& profile, bool fullScreen) {
    auto stage = std::make_shared<platform::SdlStage>(profile);
    stage->setColor(STAGE_COLOR);
    stage->setFullScreen(fullScreen);
    return stage;
}

}  // namespace

GameWindow::GameWindow(const platform::DeviceProfile& profile, bool fullScreen)
    : mStage(openStage(profile, fullScreen)), mGame(OpenGame::create(mStage)), mLoop(mStage) {}

GameWindow::~GameWindow() { mGame->shutDown(); }

}  // namespace game
