#include "game/app/GameWindow.h"

#include "engine/core/Vovuvuzo.h"
#include "game/app/OpenGame.h"
#include "platform/ext/UIWindow.h"
#include "platform/stage/SdlStage.h"

namespace game {

GameWindow::GameWindow(const platform::DeviceProfile& profile)
    : mStage(std::make_shared<platform::SdlStage>(profile)), mGame(OpenGame::create(mStage)), mLoop(mStage) {}

GameWindow::~GameWindow() {
    mGame->engine()->dispose();
    // The engine keeps the native stage, which holds the main object: the ring is broken here.
    mStage->removeChild(mGame.get());
    platform::UIWindow::install(nullptr);
}

}  // namespace game
