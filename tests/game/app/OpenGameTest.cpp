#include "game/app/OpenGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "config/app/ConstantsGame.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "game/app/GameVO.h"
#include "game/app/VovuvuzoWorld.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/RunLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/Capabilities.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/NativeEvent.h"
#include "services/ads/AdManager.h"
#include "services/rating/IOSFunctionManager.h"
#include "game/app/GameLaunch.h"
#include "support/AssetPack.h"
#include "support/DeviceSwitches.h"
#include "support/ManualTime.h"
#include "support/TemporaryStorage.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace {

using config::ConstantsGame;
using game::OpenGame;
using game::VovuvuzoWorld;

struct ProfileCase {
    const char* device;
    int stageWidth;
    bool handleLostContext;
};

class OpenGameProfiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(OpenGameProfiles, ConstructorSetsTheEngineSwitchesStageAndNativeLaunchPicture) {
    const ProfileCase& profile = GetParam();
    apptest::GameLaunch launch(profile.device);
    const auto& engine = *launch.game->engine();

    EXPECT_TRUE(vovuvuzo::Vovuvuzo::multitouchEnabled());
    EXPECT_EQ(vovuvuzo::Vovuvuzo::handleLostContext(), profile.handleLostContext);
    EXPECT_EQ(engine.stage()->stageWidth(), profile.stageWidth);
    EXPECT_EQ(engine.stage()->stageHeight(), 667);
    EXPECT_FALSE(engine.simulateMultitouch());
    EXPECT_FALSE(engine.enableErrorChecking());
    EXPECT_GT(launch.game->assetManager()->numQueuedAssets(), 0U) << "the asset folders were not queued";

    const auto& bitmap = launch.game->launchBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->parent(), launch.game.get());
    EXPECT_DOUBLE_EQ(bitmap->width(), launch.stage->fullScreenWidth());
    EXPECT_DOUBLE_EQ(bitmap->height(), launch.stage->fullScreenHeight());
    EXPECT_TRUE(bitmap->smoothing());
}

INSTANTIATE_TEST_SUITE_P(Devices, OpenGameProfiles,
                         ::testing::Values(ProfileCase{"iphone", 375, false}, ProfileCase{"ipad", 501, false},
                                           ProfileCase{"desktop", 375, true}));

TEST(OpenGame, LoadsThePackThenInitialisesTheGameAndFollowsActivation) {
    apptest::GameLaunch launch("iphone");
    ASSERT_TRUE(launch.runUntilInitialised()) << "E_INIT_OK never started the game's initialisation";

    const auto& world = launch.game->world();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world, VovuvuzoWorld::getInstance());
    EXPECT_EQ(launch.game->launchBitmap(), nullptr);
    EXPECT_EQ(world->launchImage(), nullptr);
    EXPECT_EQ(VovuvuzoWorld::assets(), launch.game->assetManager());
    EXPECT_EQ(yolt::TextureRouter::assets(), launch.game->assetManager());
    EXPECT_NE(yolt::YoltCook::currentLayoutXML(), nullptr);
    EXPECT_NE(game::GameVO::getInstance(), nullptr);
    EXPECT_EQ(OpenGame::tf_log(), nullptr) << "outside log mode there is no log field";

    const auto application = platform::NativeApplication::nativeApplication();
    platform::NativeEvent deactivate(platform::NativeApplication::DEACTIVATE);
    application->dispatchEvent(deactivate);
    EXPECT_FALSE(launch.game->engine()->isStarted());
    platform::NativeEvent activate(platform::NativeApplication::ACTIVATE);
    application->dispatchEvent(activate);
    EXPECT_TRUE(launch.game->engine()->isStarted());
}

TEST(OpenGame, AdsAndRatingRunOnTheIOSProfilesAndAreOffOnTheDesktop) {
    for (const auto& [device, active] : {std::pair{"iphone", true}, std::pair{"desktop", false}}) {
        apptest::GameLaunch launch(device);
        ASSERT_TRUE(launch.runUntilInitialised()) << device;
        EXPECT_EQ(services::AdManager::getInstance().active(), active) << device;
        EXPECT_EQ(services::IOSFunctionManager::getInstance().active(), active) << device;
    }
}

TEST(OpenGame, DebuggerRuntimeLeavesActivationAlone) {
    platform::Capabilities::setIsDebugger(true);
    {
        apptest::GameLaunch launch("iphone");
        EXPECT_TRUE(ConstantsGame::isDesktop);
        launch.game->engine()->start();
        platform::NativeEvent deactivate(platform::NativeApplication::DEACTIVATE);
        platform::NativeApplication::nativeApplication()->dispatchEvent(deactivate);
        EXPECT_TRUE(launch.game->engine()->isStarted());
    }
    platform::Capabilities::setIsDebugger(false);
}

}  // namespace
