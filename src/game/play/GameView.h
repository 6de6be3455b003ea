#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "toolkit/boards/YoltCook.h"

namespace vovuvuzo {
class Event;
class Image;
class Quad;
class Sprite;
class TouchEvent;
}  // namespace vovuvuzo

namespace yolt {
class YoltButton;
class YoltTextfield;
}  // namespace yolt

namespace game {

class BallDM;
class BlockDM;
class PlayManager;
class SceneObjectGener;

// The screen a run is played on: the play band's layers, the character, the running obstacles and
// their pool, the arrows, the score, the flash and cover, and the scenery. The whole play logic
// runs once per enter-frame while the screen is on the stage, counted in frames. Raises
// E_GAME_JUST_HIT at a hit and E_GAME_END 90 frames later, E_GAME_SHOW_TIP when a run is made
// ready and E_GAME_HIDE_TIP when it starts moving.
class GameView : public yolt::YoltCook {
public:
    struct Mode {
        std::string_view label;
        bool isRunning;
        bool isMoving;
    };
    static const Mode MODE_STOP;
    static const Mode MODE_IDLE;
    static const Mode MODE_PLAY;
    static const Mode MODE_PAUSE;

    using Blocks = std::vector<std::shared_ptr<BlockDM>>;
    using Callback = std::function<void()>;

    GameView();

    void startNewGame() { setModeIdle(); }
    void setModeIdle();
    void setModePlay();
    void setModePause();
    // An arrow pressed (1 up, 2 down), as a touch beginning on it presses it: starts a run waiting
    // in the idle mode, holds the arrow and moves the character at once. Released, as a touch on
    // either arrow ending: no arrow is held.
    void pressArrow(int state);
    void releaseArrow() noexcept { touchState = 0; }

    // Applies a passed obstacle's power-up to the character (magnet and move).
    void eatPowerup(int code);
    void toGravityMode();
    void toMoveMode();
    void genBlock();
    void showFlash(Callback middle = nullptr, Callback end = nullptr);
    void showCheckPoint();
    void showBlackCover();

    bool isRunning() const noexcept { return currentMode->isRunning; }
    bool isMoving() const noexcept { return currentMode->isMoving; }
    std::string_view modeLabel() const noexcept { return currentMode->label; }
    const Mode& mode() const noexcept { return *currentMode; }
    // Whether the run on the screen can still be played: it waits for its first arrow or moves, and
    // no hit has ended it.
    bool playable() const noexcept {
        return (currentMode == &MODE_IDLE || currentMode == &MODE_PLAY) && restartCount == 0;
    }

    const std::shared_ptr<BallDM>& character() const noexcept { return ball; }
    const std::shared_ptr<yolt::YoltButton>& arrowUp() const noexcept { return touch_arrow_up; }
    const std::shared_ptr<yolt::YoltButton>& arrowDown() const noexcept { return touch_arrow_down; }
    const std::shared_ptr<yolt::YoltTextfield>& scoreField() const noexcept { return tf_game_score; }
    const std::shared_ptr<vovuvuzo::Image>& checkPointTip() const noexcept { return tip_checkPoint; }
    const std::shared_ptr<vovuvuzo::Quad>& flash() const noexcept { return flashQuad; }
    const std::shared_ptr<vovuvuzo::Quad>& cover() const noexcept { return blackQuad; }
    const std::shared_ptr<vovuvuzo::Sprite>& obstacleLayer() const noexcept { return blockLayer; }
    const std::shared_ptr<SceneObjectGener>& headClouds() const noexcept { return cloudGenerator_head; }
    const std::shared_ptr<SceneObjectGener>& littleClouds() const noexcept { return cloudGenerator_1; }
    const std::shared_ptr<PlayManager>& tests() const noexcept { return playManager; }
    int restartCountdown() const noexcept { return restartCount; }

    std::string_view className() const noexcept override { return "GameView"; }

    // Run state read and written by the pass test, and read by probes.
    Blocks notPassArr;
    Blocks rBlockArr;
    Blocks blockPool;
    int modelGenPosi = 0;
    int genBlockCount = 0;
    int blockDelayCount = 0;
    int touchState = 0;

protected:
    const yolt::BoardFieldTable& boardFields() const override;

private:
    void placeArrows();
    void buildLayers();
    void buildScenery();
    void initGame();
    void onTotalUpdate();
    void ballRun();
    void actorsRun();
    void genBlockTest();
    std::shared_ptr<BlockDM> getBlock();
    void kickBlock(const std::shared_ptr<BlockDM>& block);
    void onBtn(vovuvuzo::TouchEvent& event);
    void onArrow(vovuvuzo::TouchEvent& event, const yolt::YoltButton& arrow, int state);
    void onPlayVO();
    void onCheckPoint() { showCheckPoint(); }
    std::weak_ptr<GameView> self();

    const Mode* currentMode = &MODE_STOP;
    std::shared_ptr<vovuvuzo::Image> bg;
    std::shared_ptr<yolt::YoltButton> touch_arrow_up;
    std::shared_ptr<yolt::YoltButton> touch_arrow_down;
    std::shared_ptr<vovuvuzo::Image> tip_checkPoint;
    std::shared_ptr<yolt::YoltTextfield> tf_game_score;
    std::shared_ptr<vovuvuzo::Sprite> cloudLayer;
    std::shared_ptr<vovuvuzo::Sprite> blockLayer;
    std::shared_ptr<vovuvuzo::Sprite> gameLayer;
    std::shared_ptr<vovuvuzo::Sprite> effectLayer;
    std::shared_ptr<PlayManager> playManager;
    std::shared_ptr<BallDM> ball;
    std::shared_ptr<vovuvuzo::Quad> flashQuad;
    std::shared_ptr<vovuvuzo::Quad> blackQuad;
    std::shared_ptr<SceneObjectGener> cloudGenerator_head;
    std::shared_ptr<SceneObjectGener> cloudGenerator_1;
    int restartCount = 0;
    Blocks mSetAside;
};

}  // namespace game
