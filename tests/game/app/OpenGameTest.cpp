#include "game/app/OpenGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/app/Constants.h"
#include "config/app/ConstantsGame.h"
#include "diagnostics/console/TrConsole.h"
#include "diagnostics/profiler/ProfilerContent.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "engine/animation/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "game/app/GameManager.h"
#include "game/app/GameVO.h"
#include "game/app/VovuvuzoWorld.h"
#include "game/play/BallDM.h"
#include "game/play/GameView.h"
#include "game/ui/PausePanel.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/ManualClock.h"
#include "platform/app/RunLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFieldType.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/GamepadInput.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/Keyboard.h"
#include "platform/system/Capabilities.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/NativeEvent.h"
#include "services/ads/AdManager.h"
#include "services/rating/IOSFunction.h"
#include "services/rating/IOSFunctionDelegate.h"
#include "services/rating/IOSFunctionManager.h"
#include "services/save/SaveManager.h"
#include "services/save/WolpVO.h"
#include "game/app/GameLaunch.h"
#include "support/AssetPack.h"
#include "support/DeviceSwitches.h"
#include "support/ManualRealTime.h"
#include "support/ManualTime.h"
#include "support/RecordingGameServices.h"
#include "support/TempFolder.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace {

using config::ConstantsGame;
using diagnostics::SWFProfiler;
using diagnostics::TrConsole;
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

TEST_P(OpenGameProfiles, TheEngineLaunchImageShowsTheNativeLaunchPicturesPixels) {
    apptest::GameLaunch launch(GetParam().device);
    const platform::BitmapData& shown = *launch.game->launchBitmap()->bitmapData();
    const int width = shown.width();
    const int height = shown.height();
    const std::vector<std::uint32_t> expected(shown.pixels().begin(), shown.pixels().end());
    launch.loop.runFrames(1);

    ASSERT_NE(launch.game->world(), nullptr) << "the engine's root was not created on the first frame";
    const auto& image = launch.game->world()->launchImage();
    ASSERT_NE(image, nullptr);
    const platform::RecordedImage* uploaded = platform::RecordingContext3D::textureLevel(*image->texture()->base(), 0);
    ASSERT_NE(uploaded, nullptr);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            differing += uploaded->pixel(x, y) != expected[static_cast<std::size_t>(y * width + x)];
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the launch texture that differ from the launch picture";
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

// A game launched on the iPhone's profile up to its title, played on keys. No sound plays: without
// an output the mixer would never end one.
class OpenGameOnKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(launch.runUntilInitialised());
        silent.emplace();
    }

    void press(std::uint32_t keyCode, bool down) { launch.key(keyCode, down); }
    // The steps of a table: a key, a controller's button or its stick moved.
    std::function<void()> key(std::uint32_t keyCode, bool down) {
        return [=, this] { press(keyCode, down); };
    }
    std::function<void()> pad(platform::GamepadButton button, bool down) {
        return [=, this] { launch.pad(button, down); };
    }
    std::function<void()> stick(double value) {
        return [=, this] { launch.stick(value); };
    }
    void type(std::uint32_t keyCode) {
        press(keyCode, true);
        press(keyCode, false);
    }
    const game::GameView& view() const { return *launch.game->gameManager()->gameView(); }
    // Types Enter, frame after frame, until a run moves; false when none did.
    bool startRunWithEnter() {
        return launch.runUntil([&] {
            type(platform::Keyboard::ENTER);
            return view().isMoving();
        });
    }
    const vovuvuzo::Vovuvuzo& engine() const { return *launch.game->engine(); }

    apptest::GameLaunch launch{"iphone"};
    std::optional<testsupport::InstalledGameServices> silent;
};

// A pause key pauses a run as losing the focus does (the engine stopped with its drawing, the arrow
// a key held let go) and, pressed again, resumes it; it does nothing on the title, its repeat
// changes nothing, and a paused run stays paused while the focus goes and comes back.
TEST_F(OpenGameOnKeys, APauseKeyPausesARunAsLosingTheFocusDoesAndResumesItWhenPressedAgain) {
    using platform::Keyboard;
    press(Keyboard::ESCAPE, true);
    press(Keyboard::ESCAPE, false);
    EXPECT_TRUE(engine().isStarted()) << "the title paused";
    ASSERT_TRUE(startRunWithEnter()) << "Enter never started a run";

    press(Keyboard::UP, true);
    EXPECT_EQ(view().touchState, 1);
    press(Keyboard::P, true);
    EXPECT_FALSE(engine().isStarted());
    EXPECT_EQ(view().touchState, 0) << "the pause kept the up arrow held";
    press(Keyboard::P, true);
    EXPECT_FALSE(engine().isStarted()) << "the key's repeat resumed the run";
    press(Keyboard::UP, false);
    press(Keyboard::P, false);
    launch.stage->setFocus(false);
    launch.stage->setFocus(true);
    launch.loop.runFrames(1);
    EXPECT_FALSE(engine().isStarted()) << "the focus coming back resumed a paused run";

    press(Keyboard::ESCAPE, true);
    EXPECT_TRUE(engine().isStarted());
    press(Keyboard::UP, true);
    EXPECT_EQ(view().touchState, 1) << "Up, let go during the pause, still counted as held";
}

namespace {

// A record of the test's own, saved with the game's: it counts the saves.
class SaveCounter : public services::WolpVO {
public:
    SaveCounter() : WolpVO("SaveCounter", platform::Value::object({})) {}
    int saves = 0;

protected:
    void update() override {}
    void beforeSave() override { ++saves; }
};

}  // namespace

// A run paused in a window: the loop rests, its clock of real time going on while the game's own
// clock stands still, and the records are still saved every 3 s of real time.
TEST_F(OpenGameOnKeys, ARunPausedInAWindowIsStillSavedEveryThreeSecondsOfRealTime) {
    ASSERT_TRUE(startRunWithEnter()) << "Enter never started a run";
    press(platform::Keyboard::P, true);
    ASSERT_FALSE(engine().isStarted());
    const auto counter = services::WolpVO::make<SaveCounter>();
    services::SaveManager::getInstance().addWolpVO(counter, counter->nameOfVO());

    const double gameTime = launch.time.clock().milliseconds();
    const auto realTime = std::make_shared<platform::ManualClock>();
    realTime->waitUntil(gameTime);
    const testsupport::ManualRealTime installed(realTime);
    platform::RunLoop window(launch.stage, realTime, launch.time.sharedClock());
    while (realTime->milliseconds() < gameTime + 30000) window.runFrames(1);
    EXPECT_EQ(launch.time.clock().milliseconds(), gameTime) << "the game's clock moved during the pause";
    EXPECT_NEAR(counter->saves, 10, 1) << "saves in 30 s of pause";
}

// A paused run shows the pause panel over it, and any input that goes on resumes the run at once
// and takes the panel away: the pause keys, Enter, Space, and a controller's Start, south button or
// Guide. Losing the focus shows the panel too, and the focus coming back takes it away.
TEST_F(OpenGameOnKeys, ThePausePanelShowsWhileARunIsPausedAndGoesAtOnceOnEveryInputThatResumes) {
    using platform::GamepadButton;
    using platform::Keyboard;
    ASSERT_TRUE(startRunWithEnter()) << "Enter never started a run";
    const game::PausePanel& panel = *launch.game->gameManager()->pausePanel();
    const auto key = [this](std::uint32_t keyCode) { return [=, this](bool down) { press(keyCode, down); }; };
    const auto pad = [this](GamepadButton button) { return [=, this](bool down) { launch.pad(button, down); }; };
    const struct {
        const char* what;
        std::function<void(bool)> input;
    } resumes[] = {
        {"Escape", key(Keyboard::ESCAPE)},     {"P", key(Keyboard::P)},
        {"Enter", key(Keyboard::ENTER)},       {"Space", key(Keyboard::SPACE)},
        {"Start", pad(GamepadButton::Start)},  {"the south button", pad(GamepadButton::South)},
        {"Guide", pad(GamepadButton::Guide)},
    };
    for (const auto& resume : resumes) {
        type(Keyboard::P);
        ASSERT_FALSE(engine().isStarted()) << resume.what;
        EXPECT_NE(panel.stage(), nullptr) << "no pause panel before " << resume.what;
        resume.input(true);
        resume.input(false);
        EXPECT_TRUE(engine().isStarted()) << resume.what << " did not resume the run";
        EXPECT_EQ(panel.stage(), nullptr) << resume.what << " left the pause panel";
        type(Keyboard::ENTER);
        EXPECT_TRUE(engine().isStarted()) << "Enter paused the run";
    }
    launch.stage->setFocus(false);
    launch.loop.runFrames(1);
    EXPECT_NE(panel.stage(), nullptr) << "no pause panel without the focus";
    launch.stage->setFocus(true);
    launch.loop.runFrames(1);
    EXPECT_TRUE(engine().isStarted());
    EXPECT_EQ(panel.stage(), nullptr) << "the focus coming back left the pause panel";
}

// Keys and a controller rolled from one arrow to the other, both ways, keep steering: the newest
// press steers while both are held, and letting go of it, or of the older one, leaves the arrow
// still held steering (touchState: 0 none, 1 up, 2 down); a stick moved straight from one end to the
// other steers to the new side and holds it until back near its rest. A roll from Down to Up takes
// the character to the top of the band, as a clean switch does.
TEST_F(OpenGameOnKeys, KeysAndAControllerRolledFromOneArrowToTheOtherKeepSteering) {
    using platform::GamepadButton;
    using platform::Keyboard;
    ASSERT_TRUE(startRunWithEnter()) << "Enter never started a run";
    const struct {
        const char* what;
        std::function<void()> act;
        int held;
    } steps[] = {
        {"Down", key(Keyboard::DOWN, true), 2},
        {"Up with it", key(Keyboard::UP, true), 1},
        {"Down let go", key(Keyboard::DOWN, false), 1},
        {"Down again", key(Keyboard::DOWN, true), 2},
        {"Down, the newer, let go", key(Keyboard::DOWN, false), 1},
        {"Up let go", key(Keyboard::UP, false), 0},
        {"the D-pad's down", pad(GamepadButton::DPadDown, true), 2},
        {"its up with it", pad(GamepadButton::DPadUp, true), 1},
        {"its down let go", pad(GamepadButton::DPadDown, false), 1},
        {"S with the D-pad's up", key(Keyboard::S, true), 2},
        {"S, the newer, let go", key(Keyboard::S, false), 1},
        {"the D-pad's up let go", pad(GamepadButton::DPadUp, false), 0},
        {"the stick down", stick(1.0), 2},
        {"the stick straight up", stick(-1.0), 1},
        {"the stick back, short of its rest", stick(-0.3), 1},
        {"W with the stick up", key(Keyboard::W, true), 1},
        {"the stick near its rest", stick(-0.2), 1},
        {"W let go", key(Keyboard::W, false), 0},
        {"the stick down, short of a press", stick(0.45), 0},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(view().touchState, step.held) << step.what;
    }

    press(Keyboard::DOWN, true);
    launch.loop.runFrames(20);
    press(Keyboard::UP, true);
    press(Keyboard::DOWN, false);
    launch.loop.runFrames(60);
    const double top = config::ConstantsGame::PLAY_RECT->y + game::BallDM::T_HEIGHT / 2.0;
    EXPECT_EQ(view().character()->siteY(), top) << "the character stopped on the roll from Down to Up";
}

// What holds an arrow when a paused run goes on steers at once (touchState: 0 none, 1 up, 2 down):
// keys, a controller's D-pad and its stick, held from before the pause or pressed during it,
// through a pause by a key, by a controller or by a loss of the focus. A key let go during the
// pause steers nothing, nor one let go while the window had no focus (its release never heard),
// while a controller's input held through the loss of the focus still steers.
TEST_F(OpenGameOnKeys, WhatHoldsAnArrowWhenARunGoesOnSteersAtOnce) {
    using platform::GamepadButton;
    using platform::Keyboard;
    ASSERT_TRUE(startRunWithEnter()) << "Enter never started a run";
    const auto typeP = [this] { type(Keyboard::P); };
    const auto start = [this] {
        launch.pad(GamepadButton::Start, true);
        launch.pad(GamepadButton::Start, false);
    };
    const auto focus = [this](bool has) {
        return [=, this] {
            launch.stage->setFocus(has);
            launch.loop.runFrames(1);
        };
    };
    const auto nothing = [] {};
    const struct {
        const char* what;
        std::function<void()> before, pause, during, resume;
        int held;
        std::function<void()> after;
    } cases[] = {
        {"Up held through a pause by P", key(Keyboard::UP, true), typeP, nothing, typeP, 1, key(Keyboard::UP, false)},
        {"Down pressed during a pause by P", nothing, typeP, key(Keyboard::DOWN, true), typeP, 2,
         key(Keyboard::DOWN, false)},
        {"the D-pad's up held through a pause by Start", pad(GamepadButton::DPadUp, true), start, nothing, start, 1,
         pad(GamepadButton::DPadUp, false)},
        {"the stick pushed down during a pause by P", nothing, typeP, stick(1.0), typeP, 2, stick(0.0)},
        {"Up let go during a pause by P", key(Keyboard::UP, true), typeP, key(Keyboard::UP, false), typeP, 0, nothing},
        {"Up let go while the window had no focus", key(Keyboard::UP, true), focus(false), nothing, focus(true), 0,
         nothing},
        {"the D-pad's down held through a loss of the focus", pad(GamepadButton::DPadDown, true), focus(false), nothing,
         focus(true), 2, pad(GamepadButton::DPadDown, false)},
    };
    for (const auto& each : cases) {
        ASSERT_TRUE(view().playable()) << each.what << ": the run ended";
        each.before();
        each.pause();
        ASSERT_FALSE(engine().isStarted()) << each.what << ": not paused";
        each.during();
        each.resume();
        ASSERT_TRUE(engine().isStarted()) << each.what << ": not resumed";
        EXPECT_EQ(view().touchState, each.held) << each.what;
        each.after();
        EXPECT_EQ(view().touchState, 0) << each.what << ": still held once let go";
    }
    press(Keyboard::UP, true);
    EXPECT_EQ(view().touchState, 1) << "Up, let go while the window had no focus, still counted as held";
}

// A controller's Start starts a run from the title (and does not pause the run it started), pauses
// the run, letting go of the arrow the D-pad held and showing the pause panel, and pressed again
// resumes it, as every controller's Start does; Back pauses the run, and Guide resumes it.
TEST_F(OpenGameOnKeys, AControllersStartStartsARunThenPausesAndResumesItAndBackOrGuideDoToo) {
    using platform::GamepadButton;
    const game::PausePanel& panel = *launch.game->gameManager()->pausePanel();
    ASSERT_TRUE(launch.runUntil([&] {
        launch.pad(GamepadButton::Start, true);
        launch.pad(GamepadButton::Start, false);
        return view().isMoving();
    })) << "Start never started a run";
    EXPECT_TRUE(engine().isStarted()) << "the Start that started the run paused it";
    EXPECT_EQ(panel.stage(), nullptr) << "the Start that started the run showed the pause panel";
    launch.pad(GamepadButton::DPadUp, true);
    EXPECT_EQ(view().touchState, 1);
    launch.pad(GamepadButton::Start, true);
    EXPECT_FALSE(engine().isStarted()) << "Start did not pause the run";
    EXPECT_NE(panel.stage(), nullptr) << "no pause panel after Start";
    EXPECT_EQ(view().touchState, 0) << "the pause kept the up arrow held";
    launch.pad(GamepadButton::Start, false);
    launch.pad(GamepadButton::DPadUp, false);
    EXPECT_FALSE(engine().isStarted()) << "letting go of Start resumed the run";
    launch.pad(GamepadButton::Start, true);
    EXPECT_TRUE(engine().isStarted()) << "Start did not resume the run";
    EXPECT_EQ(panel.stage(), nullptr) << "Start left the pause panel";
    launch.pad(GamepadButton::Start, false);
    EXPECT_TRUE(engine().isStarted()) << "letting go of Start paused the run";
    EXPECT_TRUE(view().playable()) << "the Start that resumed the run pressed something under the pause";

    launch.pad(GamepadButton::DPadUp, true);
    EXPECT_EQ(view().touchState, 1);
    launch.pad(GamepadButton::Back, true);
    EXPECT_FALSE(engine().isStarted()) << "Back did not pause the run";
    EXPECT_EQ(view().touchState, 0) << "the pause kept the up arrow held";
    launch.pad(GamepadButton::Back, false);
    launch.pad(GamepadButton::DPadUp, false);
    launch.pad(GamepadButton::Guide, true);
    EXPECT_TRUE(engine().isStarted()) << "Guide did not resume the run";
}

// Keys typed into an input field (the log console's) are text: W, Enter and P steer, start and
// pause nothing while the field has the focus, and act again once it has lost it.
TEST_F(OpenGameOnKeys, KeysTypedIntoAnInputFieldAreNotTheGamesControls) {
    using platform::Keyboard;
    const auto field = std::make_shared<platform::TextField>();
    field->setType(platform::TextFieldType::INPUT);
    launch.stage->addChild(field);
    launch.stage->platform::Stage::setFocus(field.get());
    type(Keyboard::ENTER);
    EXPECT_FALSE(view().isMoving()) << "Enter typed into the field started a run";

    launch.stage->platform::Stage::setFocus(nullptr);
    ASSERT_TRUE(startRunWithEnter()) << "Enter never started a run once the field lost the focus";
    launch.stage->platform::Stage::setFocus(field.get());
    press(Keyboard::W, true);
    EXPECT_EQ(view().touchState, 0) << "W typed into the field steered";
    press(Keyboard::W, false);
    type(Keyboard::P);
    EXPECT_TRUE(engine().isStarted()) << "P typed into the field paused the run";
}

// The launch registers the extensions and lays the stand-in window over the stage, so on the iOS
// profiles a banner request shows the stand-in's banner and the rating extension answers its
// start-up call; the desktop profile leaves both alone.
TEST(OpenGame, AdsAndRatingReachTheStandInsOnTheIOSProfilesAndAreOffOnTheDesktop) {
    for (const auto& [device, active] : {std::pair{"iphone", true}, std::pair{"desktop", false}}) {
        apptest::GameLaunch launch(device);
        ASSERT_TRUE(launch.runUntilInitialised()) << device;
        auto& ads = services::AdManager::getInstance();
        const auto& rating = services::IOSFunctionManager::getInstance();
        EXPECT_EQ(ads.active(), active) << device;
        EXPECT_EQ(rating.active(), active) << device;

        const auto& window = platform::UIWindow::keyWindow();
        ASSERT_EQ(window->parent(), launch.stage.get()) << device;
        EXPECT_EQ(launch.stage->getChildIndex(window.get()), launch.stage->numChildren() - 1)
            << "the stand-in window lies above the game";
        ads.showBanner();
        launch.loop.runFrames(40);
        const auto views = window->subviews();
        EXPECT_EQ(std::ranges::any_of(views, [](const auto& view) { return !view->hidden(); }), active)
            << device << ": a shown banner";
        if (active) {
            const auto backEnd = std::dynamic_pointer_cast<services::IOSFunctionDelegate>(rating.backEnd());
            ASSERT_NE(backEnd, nullptr);
            EXPECT_EQ(backEnd->aneIos()->tempLog(), "[ane-objc]end initAne()") << "the rating extension answered";
        } else {
            EXPECT_EQ(rating.backEnd(), nullptr);
        }
    }
}

// A click of the native stage at a stage pixel, or at the centre of a native display object.
void click(apptest::GameLaunch& launch, double x, double y) {
    launch.stage->mouseDown(x, y);
    launch.stage->mouseUp(x, y);
    launch.loop.runFrames(1);
}
void click(apptest::GameLaunch& launch, const platform::DisplayObject& object) {
    const platform::Point centre = object.localToGlobal({object.width() / 2.0, object.height() / 2.0});
    click(launch, centre.x, centre.y);
}

TEST(OpenGame, InitialisationInstallsTheHiddenConsoleWhoseShowSWFTogglesTheProfiler) {
    apptest::GameLaunch launch("iphone");
    ASSERT_TRUE(launch.runUntilInitialised());
    TrConsole& console = TrConsole::getInstance();
    EXPECT_EQ(console.parent(), nullptr) << "the console starts hidden";
    const int launchNumber = TrConsole::getBuildNO(std::string(config::Constants::APP_ID)) - 1;
    const std::string stars = "A ***************************\n";
    const std::string banner = stars + "A Game:com.vorn.quartzmeadow\nA Version:2.0.0 build-" +
                               std::to_string(launchNumber) + "\n" + stars;
    EXPECT_NE(console.textfield()->text().find(banner), std::string::npos) << console.textfield()->text();

    // Two taps in the bottom-left corner zone, then a little over half a second without one.
    click(launch, 10, 1300);
    click(launch, 10, 1300);
    launch.loop.runFrames(32);
    EXPECT_EQ(console.parent(), launch.game.get()) << "the corner code 2,2 shows the console";
    EXPECT_FALSE(console.showing()) << "collapsed to its tab";

    click(launch, *console.minimizeButton());
    click(launch, *console.cmdButton());
    ASSERT_GT(console.fnSP()->numChildren(), 0);
    const auto& showSWF = *console.fnSP()->getChildAt(0);
    click(launch, showSWF);
    EXPECT_TRUE(SWFProfiler::displayed());
    EXPECT_EQ(SWFProfiler::content()->parent(), launch.stage.get());
    click(launch, showSWF);
    EXPECT_FALSE(SWFProfiler::displayed());
    launch.game->gameManager()->onShowFPS();
    EXPECT_TRUE(SWFProfiler::displayed()) << "the game manager's debugging operation toggles it too";
}

// The stand-in window lies above the console and keeps the banner's views after the banner is
// hidden: the console's buttons still take the clicks.
TEST(OpenGame, TheConsoleButtonsKeepActingAfterTheBannerWasShownAndHidden) {
    apptest::GameLaunch launch("iphone");
    ASSERT_TRUE(launch.runUntilInitialised());
    TrConsole& console = TrConsole::getInstance();
    click(launch, 10, 1300);
    click(launch, 10, 1300);
    launch.loop.runFrames(32);
    ASSERT_EQ(console.parent(), launch.game.get()) << "the corner code 2,2 shows the console";
    auto& ads = services::AdManager::getInstance();
    ads.showBanner();
    launch.loop.runFrames(40);
    const auto views = platform::UIWindow::keyWindow()->subviews();
    ASSERT_TRUE(std::ranges::any_of(views, [](const auto& view) { return view->userInteractionEnabled(); }))
        << "a shown banner";
    ads.hideBanner();
    launch.loop.runFrames(2);

    click(launch, *console.minimizeButton());
    EXPECT_TRUE(console.showing()) << "Show / Hide expands the console";
    click(launch, *console.cmdButton());
    EXPECT_EQ(console.fnSP()->parent(), &console) << "Cmd opens the function panel";
    click(launch, *console.closeButton());
    EXPECT_EQ(console.parent(), nullptr) << "Close takes the console off";
}

// A copy of the asset pack whose layout gives its text fields an alignment that does not exist.
void copyPackWithBadAlignment(const std::filesystem::path& copy) {
    std::filesystem::copy(testsupport::assetPackDirectory(), copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path layout = copy / "data" / "layout.xml";
    std::stringstream text;
    text << std::ifstream(layout).rdbuf();
    const std::string bad = std::regex_replace(text.str(), std::regex("hAlign=\"[a-z]+\""), "hAlign=\"sideways\"");
    std::ofstream(layout, std::ios::trunc) << bad;
}

// The error of a step of the initialisation (the first screen cooked from the bad layout when the
// game manager is made) is traced at the frame's boundary: the steps before it stay done, the
// rest of the initialisation does not run and the frames go on.
TEST(OpenGame, AnErrorInTheInitialisationIsTracedAndStopsItsLaterStepsWhileTheFramesGoOn) {
    const testsupport::TempFolder folder;
    copyPackWithBadAlignment(folder.path() / "pack");
    testsupport::TraceCapture trace;
    apptest::GameLaunch launch("iphone", folder.native("pack"));
    ASSERT_TRUE(launch.runUntil([&] { return trace.contains("ArgumentError: Invalid horizontal align: sideways"); }));

    EXPECT_FALSE(launch.game->initialised()) << "no game manager";
    const auto& content = launch.game->world()->contentLayerSprite();
    EXPECT_TRUE(content == nullptr || content->numChildren() == 0) << "no title panel";
    EXPECT_NO_THROW(TrConsole::getInstance()) << "the console was installed by an earlier step";
    EXPECT_NE(yolt::YoltCook::currentLayoutXML(), nullptr);

    const vovuvuzo::Juggler& juggler = *launch.game->engine()->juggler();
    const double before = juggler.elapsedTime();
    launch.loop.runFrames(10);
    EXPECT_NEAR(juggler.elapsedTime() - before, 10 / 60.0, 0.005) << "the engine keeps running frames";
    const auto errors =
        std::ranges::count_if(trace.lines(), [](const std::string& line) { return line.starts_with("ArgumentError"); });
    EXPECT_EQ(errors, 1) << "the initialisation is not tried again";
}

TEST(OpenGame, DebuggerRuntimeLeavesActivationAlone) {
    platform::Capabilities::setIsDebugger(true);
    {
        apptest::GameLaunch launch("iphone");
        EXPECT_TRUE(ConstantsGame::isDesktop);
        launch.game->engine()->start();
        const auto application = platform::NativeApplication::nativeApplication();
        platform::NativeEvent deactivate(platform::NativeApplication::DEACTIVATE);
        application->dispatchEvent(deactivate);
        EXPECT_TRUE(launch.game->engine()->isStarted());
        // The application active again: a later game's loads wait for that.
        platform::NativeEvent activate(platform::NativeApplication::ACTIVATE);
        application->dispatchEvent(activate);
    }
    platform::Capabilities::setIsDebugger(false);
}

}  // namespace
