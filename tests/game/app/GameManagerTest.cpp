#include "game/app/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Quad.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "game/app/GameEvent.h"
#include "game/app/GameLaunch.h"
#include "game/play/GameView.h"
#include "game/ui/BtnRate.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/QgroupPanel.h"
#include "game/ui/SplashPanel.h"
#include "game/ui/WaitingPanel.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/Keyboard.h"
#include "support/RecordingGameServices.h"
#include "toolkit/widgets/YoltButton.h"

namespace {

using game::GameManager;

// The game launched to its title panel, with recording services in place of the real ones.
class GameManagerTest : public ::testing::Test {
protected:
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

    apptest::GameLaunch launch{"iphone"};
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

}  // namespace
