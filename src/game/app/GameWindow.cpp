#include "game/app/GameWindow.h"

#include <cstdint>

#include "config/app/ConstantsGame.h"
#include "game/app/OpenGame.h"
#include "game/app/VerticalSyncSetting.h"
#include "platform/app/RealClock.h"
#include "platform/stage/SdlStage.h"

namespace game {

namespace {

// The bars beside the game when the window's shape differs from the device screen's.
constexpr std::uint32_t STAGE_COLOR = 0x000000;
// The game's name in the window's title, in the language of its texts.
constexpr const char* TITLE = "Quartz Meadow";
constexpr const char* TITLE_CN = "石英草原";

std::shared_ptr<platform::SdlStage> openStage(const platform::DeviceProfile& profile, bool fullScreen) {
    auto stage = std::make_shared<platform::SdlStage>(profile);
    stage->setColor(STAGE_COLOR);
    stage->setFullScreen(fullScreen);
    return stage;
}

}  // namespace

GameWindow::GameTime::GameTime()
    : clock(std::make_shared<platform::StepClock>()),
      realTime(std::make_shared<platform::RealClock>()),
      previous(platform::Clock::install(clock)),
      previousRealTime(platform::Clock::installRealTime(realTime)) {}

GameWindow::GameTime::~GameTime() {
    platform::Clock::installRealTime(previousRealTime);
    platform::Clock::install(previous);
}

GameWindow::GameWindow(const platform::DeviceProfile& profile, bool fullScreen)
    : mStage(openStage(profile, fullScreen)),
      mGame(OpenGame::create(mStage)),
      mLoop(mStage, mTime.realTime, mTime.clock) {
    // The main object has just chosen the game's language from the user's.
    mStage->setTitle(config::ConstantsGame::isCN ? TITLE_CN : TITLE);
    mStage->useVerticalSync(VerticalSyncSetting::wanted());
}

GameWindow::~GameWindow() { mGame->shutDown(); }

}  // namespace game
