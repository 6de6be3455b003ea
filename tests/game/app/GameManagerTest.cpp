#include "game/app/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Quad.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "game/app/GameEvent.h"
#include "game/app/GameLaunch.h"
#include "game/app/ServiceBindings.h"
#include "game/play/GameView.h"
#include "game/ui/BtnRate.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/ui/QgroupPanel.h"
#include "game/ui/SplashPanel.h"
#include "game/ui/WaitingPanel.h"
#include "platform/net/URLOpener.h"
#include "platform/net/XdgOpener.h"
#include "platform/stage/GamepadInput.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/Keyboard.h"
#include "services/save/BestRuns.h"
#include "support/RecordingGameServices.h"
#include "support/TraceCapture.h"
#include "toolkit/widgets/YoltButton.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace {

using game::GameManager;

// The game launched to its title panel, with recording services in place of the real ones.
class GameManagerTest : public ::testing::Test {
protected:
    explicit GameManagerTest(const char* device = "iphone") : launch(device) {}

    void SetUp() override {
        ASSERT_TRUE(launch.runUntilInitialised());
        fake = std::make_unique<testsupport::InstalledGameServices>();
    }

    GameManager& manager() const { return *launch.game->gameManager(); }
    const std::shared_ptr<vovuvuzo::Sprite>& content() const { return launch.game->world()->contentLayerSprite(); }
    vovuvuzo::DisplayObject* top() const { return content()->getChildAt(content()->numChildren() - 1).get(); }

    // A touch of the given phase on the object, bubbling from it as the touch processor delivers it.
    static void touch(const std::shared_ptr<vovuvuzo::DisplayObject>& target, const char* phase) {
        const auto finger = std::make_shared<vovuvuzo::Touch>(1);
        finger->setTarget(target);
        finger->setPhase(phase);
        vovuvuzo::TouchEvent event(vovuvuzo::TouchEvent::TOUCH, vovuvuzo::TouchList{finger});
        finger->dispatchEvent(event);
    }
    static void tap(const std::shared_ptr<vovuvuzo::DisplayObject>& target) {
        touch(target, "began");
        touch(target, "ended");
    }

    void key(std::uint32_t keyCode, bool down) { launch.key(keyCode, down); }

    // The calls recorded since the last look.
    std::vector<std::string> newCalls() {
        std::vector<std::string> calls(fake->calls().begin() + static_cast<long>(seen), fake->calls().end());
        seen = fake->calls().size();
        return calls;
    }

    // Ends the run as the play screen does and waits for the end panel.
    void endRun() {
        manager().gameView()->dispatchEventWith(game::GameEvent::E_GAME_END);
        launch.loop.runFrames(static_cast<int>(std::ceil(60 * GameManager::END_PANEL_DELAY)) + 1);
        ASSERT_EQ(top(), manager().gameEndPanel().get());
        newCalls();
    }

    apptest::GameLaunch launch;
    std::unique_ptr<testsupport::InstalledGameServices> fake;
    std::size_t seen = 0;
};

TEST_F(GameManagerTest, ButtonsActOnReleaseSwitchScreensAndSoundAsTheTableSays) {
    const auto& m = manager();
    ASSERT_EQ(top(), m.splashPanel().get()) << "the title panel is shown first";

    touch(m.splashPanel()->btn_start, "began");
    EXPECT_EQ(top(), m.splashPanel().get()) << "a touch that has not ended does nothing";
    EXPECT_TRUE(newCalls().empty());
    touch(m.splashPanel()->btn_start, "ended");
    EXPECT_EQ(m.splashPanel()->parent(), nullptr);
    EXPECT_EQ(top(), m.gameView().get());
    EXPECT_EQ(newCalls().back(), "playBtn");

    endRun();
    tap(m.gameEndPanel()->btn_restart);
    EXPECT_EQ(m.gameEndPanel()->parent(), nullptr);
    EXPECT_EQ(top(), m.gameView().get()) << "a restart keeps the same play screen";
    EXPECT_EQ(newCalls().back(), "playBtn");

    struct Row {
        std::shared_ptr<vovuvuzo::DisplayObject> button;
        vovuvuzo::DisplayObject* shownOnTop;
        std::vector<std::string> calls;
    };
    endRun();
    const std::vector<Row> rows{
        {m.gameEndPanel()->btn_gc, m.waitingPanel().get(), {"showLeaderboard", "addOpenGC", "playBtn"}},
        {m.gameEndPanel()->btn_rate, m.waitingPanel().get(), {"showRatePanel", "addRate 1", "playBtn"}},
        {m.gameEndPanel()->btn_qgroup, m.qgroupPanel().get(), {"playBtn"}},
        {m.qgroupPanel()->blackQuad, m.waitingPanel().get(), {}},
    };
    for (const Row& row : rows) {
        tap(row.button);
        EXPECT_EQ(top(), row.shownOnTop) << row.button->name().value_or("");
        EXPECT_EQ(newCalls(), row.calls) << row.button->name().value_or("");
    }
    tap(m.qgroupPanel()->tf2);
    EXPECT_TRUE(newCalls().empty()) << "a touch on the group panel's texts does nothing";

    tap(m.gameEndPanel()->btn_back);
    EXPECT_EQ(m.gameView()->parent(), nullptr);
    EXPECT_EQ(m.gameEndPanel()->parent(), nullptr);
    EXPECT_EQ(top(), m.splashPanel().get());
    EXPECT_EQ(newCalls(), std::vector<std::string>{"playBtn"});
}

// Keys act through the code of the buttons they stand for, where a touch on the button's centre
// would reach it: Enter or Space taps the title's start and, once the end panel shows its
// buttons, its restart, with the button sound; Up or W and Down or S hold the arrows as fingers
// do; a key's repeat changes nothing.
TEST_F(GameManagerTest, KeysPressTheButtonsTheyStandForWhereATouchWouldReachThem) {
    using platform::Keyboard;
    const auto& m = manager();
    const game::GameView& view = *m.gameView();
    key(Keyboard::UP, true);
    EXPECT_EQ(view.touchState, 0) << "an arrow off the stage took a key";
    key(Keyboard::UP, false);
    key(Keyboard::ENTER, true);
    ASSERT_EQ(top(), m.gameView().get()) << "Enter did not start a run from the title";
    EXPECT_TRUE(view.isMoving());
    const std::vector<std::string> calls = newCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "playBtn"), calls.end()) << "no button sound";

    key(Keyboard::W, true);
    EXPECT_EQ(view.touchState, 1);
    key(Keyboard::S, true);
    EXPECT_EQ(view.touchState, 2) << "the later of two arrows held counts";
    key(Keyboard::W, false);
    EXPECT_EQ(view.touchState, 2) << "letting go of the older arrow let go of the newer one";
    key(Keyboard::S, false);
    EXPECT_EQ(view.touchState, 0);

    key(Keyboard::ENTER, true);
    endRun();
    key(Keyboard::ENTER, false);
    key(Keyboard::SPACE, true);
    EXPECT_EQ(top(), m.gameEndPanel().get()) << "the restart took a key before it showed";
    ASSERT_TRUE(launch.runUntil([&m] { return m.gameEndPanel()->btn_restart->visible(); }));
    key(Keyboard::SPACE, true);
    EXPECT_EQ(top(), m.gameEndPanel().get()) << "a repeat of the key held since before the buttons showed";
    key(Keyboard::SPACE, false);
    key(Keyboard::SPACE, true);
    EXPECT_EQ(m.gameEndPanel()->parent(), nullptr);
    EXPECT_EQ(top(), m.gameView().get());
    EXPECT_TRUE(view.isMoving()) << "Space did not restart the run";
}

// A controller's Start or south button acts as Enter where no run is played: it taps the title's
// start and, once the end panel shows its buttons, its restart, with the button sound; the run it
// starts goes on, not paused by the same press (Start pauses a run that is played).
TEST_F(GameManagerTest, AControllersStartOrSouthButtonPressesTheStartAndRestartButtonsAndTheRunGoesOn) {
    using platform::GamepadButton;
    const auto& m = manager();
    const game::GameView& view = *m.gameView();
    const vovuvuzo::Vovuvuzo& engine = *launch.game->engine();
    const auto soundedButton = [this] {
        const std::vector<std::string> calls = newCalls();
        return std::find(calls.begin(), calls.end(), "playBtn") != calls.end();
    };
    for (const auto& [name, button] :
         {std::pair{"Start", GamepadButton::Start}, std::pair{"the south button", GamepadButton::South}}) {
        ASSERT_EQ(top(), m.splashPanel().get()) << name;
        newCalls();
        launch.pad(button, true);
        ASSERT_EQ(top(), m.gameView().get()) << name << " did not start a run from the title";
        EXPECT_TRUE(view.isMoving()) << name;
        EXPECT_TRUE(engine.isStarted()) << name << " paused the run it started";
        EXPECT_TRUE(soundedButton()) << name << ": no button sound";
        launch.pad(button, false);

        endRun();
        launch.pad(button, true);
        launch.pad(button, false);
        EXPECT_EQ(top(), m.gameEndPanel().get()) << name << " took the restart before it showed";
        ASSERT_TRUE(launch.runUntil([&m] { return m.gameEndPanel()->btn_restart->visible(); }));
        newCalls();
        launch.pad(button, true);
        EXPECT_EQ(m.gameEndPanel()->parent(), nullptr) << name << " did not restart the run";
        EXPECT_EQ(top(), m.gameView().get());
        EXPECT_TRUE(view.isMoving()) << name;
        EXPECT_TRUE(engine.isStarted()) << name << " paused the run it restarted";
        EXPECT_TRUE(soundedButton()) << name << ": no button sound";
        launch.pad(button, false);

        endRun();
        ASSERT_TRUE(launch.runUntil([&m] { return m.gameEndPanel()->btn_back->visible(); }));
        tap(m.gameEndPanel()->btn_back);
    }
}

// A store page that cannot be opened leaves nothing to wait for: the waiting panel goes on the next
// frame instead of after its two seconds. A failure that comes once the panel has gone leaves the
// next showing of the panel (for the leaderboard) its own time.
TEST_F(GameManagerTest, AStorePageThatCannotBeOpenedClosesTheWaitingPanelAtOnce) {
    const auto& m = manager();
    tap(m.splashPanel()->btn_start);
    endRun();
    tap(m.gameEndPanel()->btn_rate);
    ASSERT_EQ(top(), m.waitingPanel().get());
    ASSERT_TRUE(fake->services->rateFailure) << "the rate button hands the store page a failure";
    fake->services->rateFailure();
    launch.loop.runFrames(1);
    EXPECT_EQ(m.waitingPanel()->parent(), nullptr) << "the waiting panel stayed after the page failed";

    tap(m.gameEndPanel()->btn_rate);
    const auto lateFailure = fake->services->rateFailure;
    launch.loop.runFrames(static_cast<int>(60 * GameManager::RATE_WAIT));
    ASSERT_EQ(m.waitingPanel()->parent(), nullptr) << "the waiting panel closes itself after its time";
    tap(m.gameEndPanel()->btn_gc);
    lateFailure();
    launch.loop.runFrames(static_cast<int>(60 * GameManager::LEADERBOARD_WAIT) - 1);
    EXPECT_EQ(top(), m.waitingPanel().get()) << "a late failure of the store page cut the leaderboard's wait";
}

TEST_F(GameManagerTest, EndOfRunCoversAtOnceAndShowsTheEndPanelAfterTheDelay) {
    const auto& m = manager();
    tap(m.splashPanel()->btn_start);
    m.gameView()->dispatchEventWith(game::GameEvent::E_GAME_END);
    const int frames = static_cast<int>(std::ceil(60 * GameManager::END_PANEL_DELAY));
    launch.loop.runFrames(frames - 1);
    EXPECT_EQ(m.gameEndPanel()->parent(), nullptr) << "the end panel came before 0.4 s";
    launch.loop.runFrames(2);
    EXPECT_EQ(top(), m.gameEndPanel().get()) << "the end panel did not come within a frame of 0.4 s";
}

// The game launched on the desktop profile.
class DesktopGameManagerTest : public GameManagerTest {
protected:
    DesktopGameManagerTest() : GameManagerTest("desktop") {}

    // Plays a run to the end panel and waits for its buttons.
    void endRunToButtons() {
        tap(manager().splashPanel()->btn_start);
        endRun();
        ASSERT_TRUE(launch.runUntil([this] { return manager().gameEndPanel()->btn_gc->visible(); }));
        newCalls();
    }

    // A finger down and up at the point of the engine stage, through the touch processor.
    void tapAt(double x, double y) {
        const double scale = 2.0;  // the desktop's 750-pixel screen shows the 375-point stage
        launch.stage->touchBegin(7, x * scale, y * scale);
        launch.stage->touchEnd(7, x * scale, y * scale);
        launch.loop.runFrames(1);
    }

    bool leaderboardShows() const {
        const auto& panel = manager().leaderboardPanel();
        return panel && panel->parent() && top() == panel.get();
    }
};

// The leaderboard button shows this machine's best runs (here the one run just finished, marked as
// the latest) over the end panel, without the waiting panel or Game Center; a touch on its card
// leaves it, a touch outside the card closes it without the button sound, its close button with it.
TEST_F(DesktopGameManagerTest, TheLeaderboardButtonShowsTheBestRunsWhichATouchOutsideOrTheCloseButtonCloses) {
    endRunToButtons();
    tap(manager().gameEndPanel()->btn_gc);
    ASSERT_TRUE(leaderboardShows());
    EXPECT_EQ(newCalls(), (std::vector<std::string>{"addOpenGC", "playBtn"}));
    const game::LeaderboardPanel& panel = *manager().leaderboardPanel();
    const auto runs = services::BestRuns::getInstance()->runs();
    ASSERT_EQ(runs.size(), 1u) << "the run just finished";
    EXPECT_TRUE(panel.rows[0].score->visible());
    EXPECT_EQ(panel.rows[0].score->text(), std::to_string(runs[0].score));
    EXPECT_FALSE(panel.rows[1].score->visible());
    EXPECT_TRUE(panel.latestMark->visible());

    const struct {
        const char* where;
        double x;
        double y;
        bool closes;
    } touches[] = {{"the card's middle", 187.5, 300.0, false},
                   {"below the card, over the end panel's buttons", 187.5, 610.0, true}};
    for (const auto& touch : touches) {
        tapAt(touch.x, touch.y);
        EXPECT_EQ(leaderboardShows(), !touch.closes) << touch.where;
        EXPECT_TRUE(newCalls().empty()) << touch.where << ": a sound or a service";
    }
    EXPECT_EQ(top(), manager().gameEndPanel().get());

    tap(manager().gameEndPanel()->btn_gc);
    ASSERT_TRUE(leaderboardShows());
    newCalls();
    tap(panel.btn_close);
    EXPECT_FALSE(leaderboardShows());
    EXPECT_EQ(newCalls(), std::vector<std::string>{"playBtn"});
}

// L, or a controller's north button, stands for the leaderboard button where a touch would reach
// it; while the panel shows, the main button's keys and buttons (Start among them), the arrows and
// the openers reach nothing under it, and a pause key or a controller's Back or Guide closes it
// (and pauses nothing).
TEST_F(DesktopGameManagerTest, LOrNorthOpensTheLeaderboardAPauseKeyBackOrGuideClosesItAndNoInputReachesUnderIt) {
    using platform::GamepadButton;
    using platform::Keyboard;
    const auto key = [this](std::uint32_t keyCode) {
        return [=, this] {
            launch.key(keyCode, true);
            launch.key(keyCode, false);
        };
    };
    const auto pad = [this](GamepadButton button) {
        return [=, this] {
            launch.pad(button, true);
            launch.pad(button, false);
        };
    };
    const struct {
        const char* input;
        std::function<void()> press;
    } openers[] = {{"L", key(Keyboard::L)}, {"the north button", pad(GamepadButton::North)}},
      closers[] = {{"Escape", key(Keyboard::ESCAPE)},
                   {"P", key(Keyboard::P)},
                   {"Back", pad(GamepadButton::Back)},
                   {"Guide", pad(GamepadButton::Guide)}},
      others[] = {{"Enter", key(Keyboard::ENTER)},
                  {"Space", key(Keyboard::SPACE)},
                  {"Up", key(Keyboard::UP)},
                  {"L", key(Keyboard::L)},
                  {"Start", pad(GamepadButton::Start)},
                  {"the south button", pad(GamepadButton::South)},
                  {"the D-pad's up", pad(GamepadButton::DPadUp)},
                  {"the north button", pad(GamepadButton::North)}};
    tap(manager().splashPanel()->btn_start);
    endRun();
    for (const auto& opener : openers) {
        opener.press();
        EXPECT_FALSE(leaderboardShows())
            << opener.input << " took the leaderboard button before the end panel showed it";
    }
    ASSERT_TRUE(launch.runUntil([this] { return manager().gameEndPanel()->btn_gc->visible(); }));

    for (const auto& opener : openers) {
        for (const auto& closer : closers) {
            opener.press();
            ASSERT_TRUE(leaderboardShows()) << opener.input << " did not open it, before " << closer.input;
            for (const auto& other : others) other.press();
            EXPECT_TRUE(leaderboardShows()) << "an input reached a screen under the panel, before " << closer.input;
            EXPECT_EQ(manager().gameView()->touchState, 0);
            closer.press();
            EXPECT_FALSE(leaderboardShows()) << closer.input;
            EXPECT_EQ(top(), manager().gameEndPanel().get()) << closer.input;
            EXPECT_TRUE(vovuvuzo::Vovuvuzo::current()->isStarted()) << closer.input << " paused the game";
        }
    }
}

// The rate button opens the game's page in the software centre through the desktop's opener; an
// opener that cannot start leaves its reason on the trace and closes the waiting panel at once.
TEST_F(DesktopGameManagerTest, TheRateButtonOpensTheSoftwareCentrePageAndAFailedOpenerEndsTheWaitAtOnce) {
    endRunToButtons();
    tap(manager().gameEndPanel()->btn_rate);
    EXPECT_EQ(newCalls(), (std::vector<std::string>{"showSoftwareCentrePage", "addRate 1", "playBtn"}));
    ASSERT_EQ(top(), manager().waitingPanel().get());
    launch.runUntil([this] { return manager().waitingPanel()->parent() == nullptr; });

    // The software centre's page through the game's own binding; the rest recorded, so no sound
    // plays on past the test.
    struct SoftwareCentreBound : testsupport::RecordingGameServices {
        void showSoftwareCentrePage(std::function<void()> onFailure) override {
            game::ServiceBindings().showSoftwareCentrePage(std::move(onFailure));
        }
    };
    const testsupport::TraceCapture traces;
    game::GameServices::install(std::make_shared<SoftwareCentreBound>());
    const auto previous = platform::URLOpener::install(std::make_shared<platform::XdgOpener>("/nonexistent/xdg-open"));
    tap(manager().gameEndPanel()->btn_rate);
    ASSERT_EQ(top(), manager().waitingPanel().get());
    launch.loop.runFrames(3);
    EXPECT_EQ(manager().waitingPanel()->parent(), nullptr) << "the waiting panel stayed after the opener failed";
    EXPECT_TRUE(traces.contains("/nonexistent/xdg-open to open appstream://com.vorn.quartzmeadow: "
                                "No such file or directory"));
    platform::URLOpener::install(previous);
}

}  // namespace
