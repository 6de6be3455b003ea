/*
 * Runs the pass and hit tests for one frame. passTest sorts the obstacles not yet passed into
 * passed ones, scored by pass, and ones still ahead, which replace gameView.notPassArr. pass
 * raises the score in PlayVO and moves the view's spawn position by the obstacle's power-up. It
 * also hands the power-up to every running obstacle and the view. crashTest checks the ball's hit
 * shapes against each running obstacle.
 */
#include "game/play/PlayManager.h"

#include "game/app/GameEvent.h"
#include "game/level/HItTester.h"
#include "game/level/LevelPoint.h"
#include "game/play/BallDM.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "game/play/PlayVO.h"

namespace game {

void PlayManager::passTest(BallDM& ball, const Blocks& rBlockArr, const Blocks& notPassArr) {
    // mAhead is a reused buffer; after the swap it holds the screen's previous list.
    mAhead.clear();
    for (const std::shared_ptr<BlockDM>& block : notPassArr) {
        // An obstacle counts as passed once the ball's x exceeds its x plus half of
        // BallDM::T_WIDTH.
        if (ball.x() > block->x() + BallDM::T_WIDTH / 2) {
            pass(*block, rBlockArr);
        } else {
            mAhead.push_back(block);
        }
    }
    // The swap comes after the loop, so notPassArr is read in full before the screen's list is
    // replaced.
    gameView.notPassArr.swap(mAhead);
}

void PlayManager::pass(BlockDM& block, const Blocks& rBlockArr) {
    PlayVO& playVO = *PlayVO::getInstance();
    playVO.newPass();
    const int powerup = block.powerup();
    gameView.modelGenPosi -= LevelPoint::getAddPosi(powerup);
    for (const std::shared_ptr<BlockDM>& running : rBlockArr) running->eatPowerup(powerup);
    gameView.eatPowerup(powerup);
    // Clearing the power-up keeps it from being applied again.
    block.setNoPowerup();
    if (block.isFinal) {
        // isFinal is cleared so the group is counted and announced once.
        block.isFinal = false;
        ++playVO.blockGroupCount;
        dispatchEventWith(GameEvent::E_GAME_TO_NEW_GROUP);
    }
}

bool PlayManager::crashTest(BallDM& ball, const Blocks& rBlockArr) const {
    for (const std::shared_ptr<BlockDM>& block : rBlockArr) {
        // Returns at the first obstacle whose shapes overlap the ball's.
        if (HItTester::shapeArrHitTest(ball.getHitObjects(), block->getHitObjects())) return true;
    }
    return false;
}

}  // namespace game
