/*
 * Runs one play screen. The constructor cooks the board and stacks the layers above the
 * background, then adds scenery and the character. `onTotalUpdate` then drives everything per
 * frame: it moves the character, moves and recycles obstacles, and runs the pass test. It then
 * paces spawning, updates the clouds and runs the crash test. Obstacles cycle between `rBlockArr`,
 * the running list, and `blockPool` through `getBlock` and `kickBlock`. `notPassArr` holds spawned
 * obstacles for the pass test. Modes go stop or pause to idle, idle or stop to play, and play to
 * pause; any other request is ignored.
 */
#include "game/play/GameView.h"

#include <algorithm>
#include <string>

#include "config/app/ConstantsGame.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/level/LevelPoint.h"
#include "game/level/LevelVO.h"
#include "game/play/BallDM.h"
#include "game/play/BlockDM.h"
#include "game/play/PEManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PlayVO.h"
#include "game/play/SceneObjectGener.h"
#include "game/play/SceneObjectOption.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/widgets/YoltButton.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace game {

// Only play has `isMoving` set, so only play runs the frame logic.
const GameView::Mode GameView::MODE_STOP{"stop", false, false};
const GameView::Mode GameView::MODE_IDLE{"idle", true, false};
const GameView::Mode GameView::MODE_PLAY{"play", true, true};
const GameView::Mode GameView::MODE_PAUSE{"pause", true, false};

namespace {

constexpr double ARROW_SCALE = 0.88;
constexpr double IPAD_ARROW_SHIFT = 100.0;
constexpr int SPAWN_MARGIN = 50;
constexpr int SET_ASIDE_MARGIN = 30;
// With these starting values the first obstacle appears on the 101st play frame: 50 frames count
// `genBlockCount` down to 0, and 50 more count the delay up to 0.
constexpr int FIRST_SPAWN_COUNT = 50;
constexpr int FIRST_SPAWN_DELAY = -50;
constexpr int HEAD_CLOUDS_Y = 78;

const platform::Rectangle& playRect() { return *config::ConstantsGame::PLAY_RECT; }
const platform::Rectangle& stageRect() { return *config::ConstantsGame::STAGE_RECT; }
PlayVO& playVO() { return *PlayVO::getInstance(); }

void addToJuggler(const std::shared_ptr<vovuvuzo::Tween>& tween) {
    // Without a current juggler the tween is never added, so it does not play.
    if (vovuvuzo::Juggler* juggler = vovuvuzo::Vovuvuzo::currentJuggler()) juggler->add(tween);
}

}  // namespace

GameView::GameView()
    : bg(yolt::getImage("GameView_Scene", 1)),
      touch_arrow_up(std::make_shared<yolt::YoltButton>(yolt::getImage("touch_arrow_up"), nullptr)),
      touch_arrow_down(std::make_shared<yolt::YoltButton>(yolt::getImage("touch_arrow_down"), nullptr)),
      tip_checkPoint(yolt::getImage("word_checkPoint")),
      cloudGenerator_head(std::make_shared<SceneObjectGener>()),
      cloudGenerator_1(std::make_shared<SceneObjectGener>()) {
    // The manager is made first and given this screen before anything else is built.
    playManager = std::make_shared<PlayManager>(*this);
    cookXML("GameView");
    tip_checkPoint->alignPivot("center", "center");
    // Cooking places the tip; it is taken off the display until `showCheckPoint` adds it.
    tip_checkPoint->removeFromParent();
    placeArrows();
    // Must follow cooking, because the layers are inserted by the background's child index, and
    // must precede `initGame`, which adds the character to `gameLayer`.
    buildLayers();
    buildScenery();
    initGame();
    touch_arrow_up->addEventListener(vovuvuzo::TouchEvent::TOUCH, this, &GameView::onBtn);
    touch_arrow_down->addEventListener(vovuvuzo::TouchEvent::TOUCH, this, &GameView::onBtn);
    addEventListener(vovuvuzo::Event::ENTER_FRAME, this, &GameView::onTotalUpdate);
    auto mask = std::make_shared<vovuvuzo::Quad>(playRect().width, playRect().height, 0xFFFFFF);
    mask->setX(playRect().x);
    mask->setY(playRect().y);
    // The mask covers the play band, so obstacles are clipped to it.
    blockLayer->setMask(mask);
}

const yolt::BoardFieldTable& GameView::boardFields() const {
    static const yolt::BoardFieldTable table{
        {"bg", yolt::boardField(&GameView::bg)},
        {"touch_arrow_up", yolt::boardField(&GameView::touch_arrow_up)},
        {"touch_arrow_down", yolt::boardField(&GameView::touch_arrow_down)},
        {"tip_checkPoint", yolt::boardField(&GameView::tip_checkPoint)},
        {"tf_game_score", yolt::boardField(&GameView::tf_game_score)},
    };
    return table;
}

void GameView::placeArrows() {
    for (const auto& arrow : {touch_arrow_up, touch_arrow_down}) {
        arrow->alignPivot("center", "center");
        arrow->setPressScaleFactor(ARROW_SCALE);
        // On iPad both arrows shift 100 to the right.
        if (config::ConstantsGame::isIPAD) arrow->setX(arrow->x() + IPAD_ARROW_SHIFT);
    }
}

void GameView::buildLayers() {
    cloudLayer = std::make_shared<vovuvuzo::Sprite>();
    blockLayer = std::make_shared<vovuvuzo::Sprite>();
    gameLayer = std::make_shared<vovuvuzo::Sprite>();
    effectLayer = std::make_shared<vovuvuzo::Sprite>();
    int index = getChildIndex(*bg) + 1;
    // The layers go directly above the background in this order, so each later layer draws over
    // the earlier ones; effects sit on top.
    for (const auto& layer : {cloudLayer, blockLayer, gameLayer, effectLayer}) addChildAt(layer, index++);
    effectLayer->addChild(PEManager::getInstance());
}

void GameView::buildScenery() {
    // Scenery runs from the band width down to the band's left x.
    const int startX = platform::toInt32(playRect().width);
    const int endX = platform::toInt32(playRect().x);
    auto little = std::make_shared<SceneObjectOption>("scene_little_cloud", 0, startX, endX);
    little->setupGen(1, 1.0, -0.15, 0);
    little->setupDistanceInterval(600);
    cloudGenerator_1->setOption(little);
    cloudGenerator_1->setY(0);
    auto head = std::make_shared<SceneObjectOption>("scene_blue_cloud", 0, startX, endX);
    head->setupGen(99, 1.0, -1.0, playRect().width);
    cloudGenerator_head->setOption(head);
    cloudGenerator_head->setY(HEAD_CLOUDS_Y);
    effectLayer->addChild(cloudGenerator_head);
    cloudLayer->addChild(cloudGenerator_1);
}

void GameView::initGame() {
    currentMode = &MODE_STOP;
    ball = std::make_shared<BallDM>();
    gameLayer->addChild(ball);
    // Both overlays span the stage; only x is set, so y stays at its default.
    flashQuad = std::make_shared<vovuvuzo::Quad>(stageRect().width, stageRect().height, 0xFFFFFF);
    flashQuad->setX(stageRect().x);
    blackQuad = std::make_shared<vovuvuzo::Quad>(stageRect().width, stageRect().height, 0x000000);
    blackQuad->setAlpha(0.7);
    blackQuad->setX(stageRect().x);
    playVO().addEventListener(PlayVO::UPDATE, this, &GameView::onPlayVO);
    playVO().addEventListener(GameEvent::E_GAME_CHECKPOINT, this, &GameView::onCheckPoint);
}

void GameView::setModeIdle() {
    // Ignored unless stopped or paused.
    if (currentMode != &MODE_STOP && currentMode != &MODE_PAUSE) return;
    currentMode = &MODE_IDLE;
    while (!rBlockArr.empty()) kickBlock(rBlockArr.front());
    ball->reset();
    ball->setVisible(true);
    ball->goFlap();
    restartCount = 0;
    modelGenPosi = 0;
    blockDelayCount = FIRST_SPAWN_DELAY;
    genBlockCount = FIRST_SPAWN_COUNT;
    notPassArr.clear();
    playVO().reset();
    LevelVO::getInstance().reset();
    blackQuad->removeFromParent();
    cloudGenerator_1->clear();
    cloudGenerator_head->clear();
    dispatchEventWith(GameEvent::E_GAME_SHOW_TIP);
}

void GameView::setModePlay() {
    // Starting from stop skips the reset that `setModeIdle` does.
    if (currentMode != &MODE_IDLE && currentMode != &MODE_STOP) return;
    currentMode = &MODE_PLAY;
    ball->setVisible(true);
    ball->stopFlap();
    ball->setModeMove();
    playVO().startNewGame();
    cloudGenerator_1->start();
    cloudGenerator_head->start();
    GameServices::current().playBgm();
    dispatchEventWith(GameEvent::E_GAME_HIDE_TIP);
}

void GameView::setModePause() {
    if (currentMode != &MODE_PLAY) return;
    currentMode = &MODE_PAUSE;
    ball->setVisible(false);
    cloudGenerator_head->stop();
    cloudGenerator_1->stop();
}

void GameView::onTotalUpdate() {
    // After a hit, the frames only count down; when the count reaches zero the end is raised, and
    // until then nothing else runs.
    if (restartCount > 0) {
        if (--restartCount == 0) dispatchEventWith(GameEvent::E_GAME_END);
        return;
    }
    if (!currentMode->isMoving) return;
    ballRun();
    actorsRun();
    // Order matters: the pass test sees positions after this frame's moves, and spawning follows
    // it, so a new obstacle is first moved on the next frame.
    playManager->passTest(*ball, rBlockArr, notPassArr);
    genBlockTest();
    cloudGenerator_head->updateFrame();
    cloudGenerator_1->updateFrame();
    // No crash is tested until the pass count reaches `TEST_IMMUNE_TO_SCORE`.
    if (playVO().passCount() >= config::ConstantsGame::TEST_IMMUNE_TO_SCORE &&
        playManager->crashTest(*ball, rBlockArr)) {
        // Setting the countdown stops further tests, so a hit is reported once.
        restartCount = PlayVO::STOP_AFTER_HIT;
        GameServices::current().playHit();
        dispatchEventWith(GameEvent::E_GAME_JUST_HIT);
    }
}

void GameView::ballRun() {
    // A held arrow calls move and plays the slide sound on every frame.
    if (touchState == 1) {
        ball->moveUp();
        GameServices::current().playSlide();
    } else if (touchState == 2) {
        ball->moveDown();
        GameServices::current().playSlide();
    }
    ball->updateFrame();
}

void GameView::actorsRun() {
    const double speed = playVO().blockSpeed_X();
    for (const std::shared_ptr<BlockDM>& block : rBlockArr) {
        block->setSiteX(platform::toInt32(block->siteX() + speed));
        // An obstacle is recycled once it is more than its width plus 30 past the band's left
        // edge, and is not updated on that frame.
        if (block->siteX() < playRect().x - block->width() - SET_ASIDE_MARGIN) {
            mSetAside.push_back(block);
        } else {
            block->updateFrame();
        }
    }
    // Recycling waits until after the loop, because `kickBlock` erases from `rBlockArr`, which is
    // being iterated.
    while (!mSetAside.empty()) {
        kickBlock(mSetAside.back());
        mSetAside.pop_back();
    }
}

void GameView::genBlockTest() {
    if (genBlockCount >= 1) {
        --genBlockCount;
    } else if (blockDelayCount < 0) {
        ++blockDelayCount;
        --genBlockCount;
    } else {
        genBlockCount = playVO().blockPace();
        genBlock();
        --genBlockCount;
    }
}

// The spawn x is measured with the icon the obstacle still carries from its previous use, before
// updateData sets the new power-up.
void GameView::genBlock() {
    const std::shared_ptr<LevelPoint> point = LevelVO::getInstance().getLevelMark();
    const std::shared_ptr<BlockDM> block = getBlock();
    // Spawns fully right of the band: with band width 960 and obstacle width 120, x is 1130.
    const int x = platform::toInt32(platform::toInt32(playRect().width + SPAWN_MARGIN) + block->width());
    // The lane comes from `modelGenPosi` and is offset by the band's top.
    const int y = platform::toInt32(point->getBlockY(modelGenPosi) + playRect().y);
    block->updateData(x, y, point->getEmptyHeightUP(), point->getEmptyHeightDOWN(), point->getPowerup());
    block->isFinal = point->isFinal;
    blockLayer->addChild(block);
    notPassArr.push_back(block);
    // The next obstacle's lane follows from the power-up this one carries.
    modelGenPosi += LevelPoint::getAddPosi(point->getPowerup());
    if (point->isFinal) blockDelayCount = -playVO().block_group_interval();
}

std::shared_ptr<BlockDM> GameView::getBlock() {
    std::shared_ptr<BlockDM> block;
    if (blockPool.empty()) {
        block = std::make_shared<BlockDM>();
    } else {
        block = std::move(blockPool.back());
        blockPool.pop_back();
        // A pooled obstacle that is also running is an error, and an empty-message
        // `platform::Error` is thrown.
        if (std::find(rBlockArr.begin(), rBlockArr.end(), block) != rBlockArr.end()) throw platform::Error("");
    }
    block->reset();
    block->setVisible(true);
    rBlockArr.push_back(block);
    return block;
}

void GameView::kickBlock(const std::shared_ptr<BlockDM>& block) {
    // Copied first because the argument may be an element of `rBlockArr` or `mSetAside`; erasing
    // it would otherwise leave a dangling reference.
    const std::shared_ptr<BlockDM> kept = block;
    const auto running = std::find(rBlockArr.begin(), rBlockArr.end(), kept);
    if (running != rBlockArr.end()) rBlockArr.erase(running);
    kept->setVisible(false);
    blockPool.push_back(kept);
}

void GameView::onBtn(vovuvuzo::TouchEvent& event) {
    // Each touch event is checked against both arrows; `getTouch` returns nothing for an arrow the
    // touch is not on.
    onArrow(event, *touch_arrow_up, 1);
    onArrow(event, *touch_arrow_down, 2);
}

void GameView::onArrow(vovuvuzo::TouchEvent& event, const yolt::YoltButton& arrow, int state) {
    const std::shared_ptr<vovuvuzo::Touch> touch = event.getTouch(arrow);
    if (!touch) return;
    // Phases other than began and ended are ignored.
    if (touch->phase() == vovuvuzo::TouchPhase::BEGAN) {
        pressArrow(state);
    } else if (touch->phase() == vovuvuzo::TouchPhase::ENDED) {
        releaseArrow();
    }
}

void GameView::pressArrow(int state) {
    if (currentMode == &MODE_IDLE) setModePlay();
    touchState = state;
    if (state == 1) ball->moveUp();
    if (state == 2) ball->moveDown();
}

void GameView::eatPowerup(int code) {
    // The up and down codes are ignored here.
    if (code == BlockDM::MAGNET) toGravityMode();
    if (code == BlockDM::MOVE) toMoveMode();
}

void GameView::toGravityMode() {
    PEManager::getInstance()->castDot("model_shift", ball->x(), ball->y(), 0.2);
    ball->setModeMagnet();
    // In magnet mode the down move passes lane 4, so the character travels to that lane at magnet
    // speed.
    ball->moveDown();
}

void GameView::toMoveMode() { ball->setModeMove(); }

void GameView::showFlash(Callback middle, Callback end) {
    // Starts at 0.6 alpha, brightens to full in 0.08, then fades out over 0.2. `middle` runs at
    // the peak after the hit effect, and `end` runs after the overlay leaves the display.
    flashQuad->setAlpha(0.6);
    addChild(flashQuad);
    auto brighten = std::make_shared<vovuvuzo::Tween>(flashQuad, 0.08, "linear");
    brighten->fadeTo(1.0);
    auto fade = std::make_shared<vovuvuzo::Tween>(flashQuad, 0.2, "easeIn");
    fade->fadeTo(0.0);
    // Weak references keep the tweens from holding the screen alive; the callbacks still run if it
    // is gone. `self()` uses `shared_from_this`, so the screen must already be owned by a
    // `shared_ptr`.
    const std::weak_ptr<GameView> view = self();
    brighten->setOnComplete([view, middle = std::move(middle)] {
        if (const auto screen = view.lock()) {
            PEManager::getInstance()->castDot("hit", screen->ball->x(), screen->ball->y(), 0.5);
        }
        if (middle) middle();
    });
    fade->setOnComplete([view, end = std::move(end)] {
        if (const auto screen = view.lock()) screen->flashQuad->removeFromParent();
        if (end) end();
    });
    brighten->setNextTween(fade);
    addToJuggler(brighten);
}

void GameView::showCheckPoint() {
    tip_checkPoint->setAlpha(1.0);
    // Grows from 0.2 to full size in 0.4, then fades out over 2.0 and leaves the display.
    tip_checkPoint->setScaleX(0.2);
    tip_checkPoint->setScaleY(0.2);
    addChild(tip_checkPoint);
    auto grow = std::make_shared<vovuvuzo::Tween>(tip_checkPoint, 0.4, "easeOutBack");
    grow->scaleTo(1.0);
    auto fade = std::make_shared<vovuvuzo::Tween>(tip_checkPoint, 2.0, "easeIn");
    fade->fadeTo(0.0);
    const std::weak_ptr<vovuvuzo::Image> tip = tip_checkPoint;
    fade->setOnComplete([tip] {
        if (const auto image = tip.lock()) image->removeFromParent();
    });
    grow->setNextTween(fade);
    addToJuggler(grow);
}

// The cover stays until `setModeIdle` removes it.
void GameView::showBlackCover() { addChild(blackQuad); }

void GameView::onPlayVO() {
    // Does nothing if the board gave no score field. The text reads the pass count when the
    // callback runs, not when the update arrived.
    if (!tf_game_score) return;
    const std::weak_ptr<yolt::YoltTextfield> field = tf_game_score;
    tf_game_score->popup(
        [field] {
            if (const auto score = field.lock()) score->setText(std::to_string(PlayVO::getInstance()->passCount()));
        },
        1.5, 1.0);
}

std::weak_ptr<GameView> GameView::self() {
    return std::static_pointer_cast<GameView>(shared_from_this());
}

}  // namespace game
