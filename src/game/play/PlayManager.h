#pragma once

#include <memory>
#include <vector>

#include "engine/events/EventDispatcher.h"

namespace game {

class BallDM;
class BlockDM;
class GameView;

// The pass and hit tests of the play screen's frame loop. Raises E_GAME_TO_NEW_GROUP when the final
// obstacle of a level part is passed.
class PlayManager : public vovuvuzo::EventDispatcher {
public:
    using Blocks = std::vector<std::shared_ptr<BlockDM>>;

    explicit PlayManager(GameView& gameView) : gameView(gameView) {}

    // Scores every obstacle of `notPassArr` the character has passed, in spawn order, applies its
    // power-up, and leaves the screen's list of obstacles not yet passed with those still ahead.
    void passTest(BallDM& ball, const Blocks& rBlockArr, const Blocks& notPassArr);
    // True when the character touches any running obstacle, passed or not.
    bool crashTest(BallDM& ball, const Blocks& rBlockArr) const;

private:
    void pass(BlockDM& block, const Blocks& rBlockArr);

    GameView& gameView;
    Blocks mAhead;
};

}  // namespace game
