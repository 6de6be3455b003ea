// Pass and hit tests: the pass threshold, several passes in one frame in spawn order, power-ups
// applied once, the group step of a final obstacle, and hits on passed obstacles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/app/GameEvent.h"
#include "game/play/BallDM.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "game/play/PlayManager.h"
#include "game/play/PlayRunSupport.h"
#include "game/play/PlayVO.h"

namespace {

using game::BlockDM;

// The suite shares one run, so SetUp empties both obstacle lists, zeroes the spawn offset, the
// score and the group count, and resets the character before each test.
class PlayManagerTest : public playtest::LoadedGame {
protected:
    void SetUp() override {
        view = run->view();
        view->rBlockArr.clear();
        view->notPassArr.clear();
        view->modelGenPosi = 0;
        game::PlayVO::getInstance()->setPassCount(0);
        game::PlayVO::getInstance()->blockGroupCount = 0;
        view->character()->reset();
    }

    // Every obstacle spawns with y 293 and size 90 × 90. It is appended to both rBlockArr and
    // notPassArr, so the order of spawn calls is the order the pass check walks.
    std::shared_ptr<BlockDM> spawn(int x, int powerup, bool isFinal = false) {
        auto block = std::make_shared<BlockDM>();
        block->updateData(x, 293, 90, 90, powerup);
        block->isFinal = isFinal;
        view->rBlockArr.push_back(block);
        view->notPassArr.push_back(block);
        return block;
    }

    void passTest() { view->tests()->passTest(*view->character(), view->rBlockArr, view->notPassArr); }

    std::shared_ptr<game::GameView> view;
};

// From the reset character position, an obstacle at x 70 counts as passed and one at x 71 does
// not. Only the passed one leaves notPassArr and scores.
TEST_F(PlayManagerTest, AnObstacleIsPassedOnceTheCharacterIsMoreThan29PointsBeyondIt) {
    const auto ahead = spawn(71, BlockDM::NO);
    const auto passed = spawn(70, BlockDM::NO);
    passTest();
    EXPECT_EQ(game::PlayVO::getInstance()->passCount(), 1);
    EXPECT_EQ(view->notPassArr, std::vector<std::shared_ptr<BlockDM>>{ahead});
}

// Two obstacles are passed in one frame, and the listener sees the score at 1 and then at 2, so
// each pass event follows its own score step. The up (-1) and down (+1) leave modelGenPosi at 0
// and cancel on the remaining glide of the running obstacle. Both powerups are reset to NO, and a
// second check scores nothing more.
TEST_F(PlayManagerTest, PassesOfOneFrameScoreAndApplyTheirPowerupsInSpawnOrderOnce) {
    const auto up = spawn(60, BlockDM::UP);
    const auto down = spawn(65, BlockDM::DOWN);
    const auto later = spawn(300, BlockDM::NO);
    view->modelGenPosi = 0;
    std::vector<int> scores;
    const auto listener = vovuvuzo::EventListener::of(
        [&scores] { scores.push_back(game::PlayVO::getInstance()->passCount()); });
    game::PlayVO::getInstance()->addEventListener(game::GameEvent::E_GAME_PASS_BLOCK, listener);
    passTest();
    game::PlayVO::getInstance()->removeEventListener(game::GameEvent::E_GAME_PASS_BLOCK, listener);
    EXPECT_EQ(scores, (std::vector<int>{1, 2}));
    EXPECT_EQ(view->modelGenPosi, 0) << "-1 for the up, +1 for the down";
    EXPECT_EQ(up->powerup(), BlockDM::NO);
    EXPECT_EQ(down->powerup(), BlockDM::NO);
    EXPECT_EQ(later->remainingGlide(), 0) << "up and down cancel on every running obstacle";
    EXPECT_EQ(view->rBlockArr.size(), 3u) << "passed obstacles keep running";
    passTest();
    EXPECT_EQ(game::PlayVO::getInstance()->passCount(), 2) << "a passed obstacle scores once";
}

// An up powerup moves modelGenPosi from 1 to 0 and gives each running obstacle a remaining glide
// of -70.
TEST_F(PlayManagerTest, AnUpPowerupGlidesEveryRunningObstacleAndTakesBackTheSpawnOffset) {
    spawn(60, BlockDM::UP);
    const auto pending = spawn(300, BlockDM::NO);
    view->modelGenPosi = 1;
    passTest();
    EXPECT_EQ(view->modelGenPosi, 0);
    EXPECT_EQ(pending->remainingGlide(), -70);
}

// The first check raises the group count to 1, sends one E_GAME_TO_NEW_GROUP and clears isFinal.
// The obstacle has also left notPassArr, so the second check steps nothing.
TEST_F(PlayManagerTest, AFinalObstacleStepsTheGroupExactlyOnce) {
    const auto last = spawn(60, BlockDM::NO, true);
    int groupEvents = 0;
    const auto listener = vovuvuzo::EventListener::of([&groupEvents] { ++groupEvents; });
    view->tests()->addEventListener(game::GameEvent::E_GAME_TO_NEW_GROUP, listener);
    passTest();
    passTest();
    view->tests()->removeEventListener(game::GameEvent::E_GAME_TO_NEW_GROUP, listener);
    EXPECT_EQ(game::PlayVO::getInstance()->blockGroupCount, 1);
    EXPECT_EQ(groupEvents, 1);
    EXPECT_FALSE(last->isFinal);
}

// crashTest walks rBlockArr, so an obstacle stays hittable after it has been passed and left
// notPassArr. With no obstacles it never reports a hit.
TEST_F(PlayManagerTest, TheHitTestCoversPassedObstaclesAndNeverHitsWithoutObstacles) {
    EXPECT_FALSE(view->tests()->crashTest(*view->character(), view->rBlockArr));
    const auto block = spawn(100, BlockDM::NO);
    // The obstacle is moved to y 300, which puts the character in the middle of its gap, so there
    // is no hit yet.
    block->updateData(100, 300, 90, 90, BlockDM::NO);
    EXPECT_FALSE(view->tests()->crashTest(*view->character(), view->rBlockArr)) << "in the middle of the gap";
    block->setSiteX(70);
    block->setSiteY(400);
    passTest();
    ASSERT_TRUE(view->notPassArr.empty());
    EXPECT_TRUE(view->tests()->crashTest(*view->character(), view->rBlockArr)) << "the upper block touches";
}

}  // namespace
