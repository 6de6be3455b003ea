#include "game/app/GameManager.h"

#include <vector>

#include "config/app/Constants.h"
#include "config/app/ConstantsGame.h"
#include "diagnostics/log/yxlog.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "engine/animation/Juggler.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/app/PadControls.h"
#include "game/app/VovuvuzoWorld.h"
#include "game/play/GameView.h"
#include "game/play/PlayVO.h"
#include "game/ui/BtnRate.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/QgroupPanel.h"
#include "game/ui/SplashPanel.h"
#include "game/ui/WaitingPanel.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/stage/NativeGamepadEvent.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/Stage.h"
#include "services/ads/AdManager.h"
#include "services/analytics/GAManager.h"
#include "services/gamecenter/GCManager.h"
#include "services/rating/IOSFunctionManager.h"
#include "services/save/BestRuns.h"
#include "services/save/GameRecordVO.h"
#include "toolkit/utils/EngineJuggler.h"
#include "toolkit/widgets/YoltButton.h"

namespace game {

namespace {

constexpr const char* GAMEPAD_EVENTS[] = {platform::NativeGamepadEvent::BUTTON_DOWN,
                                          platform::NativeGamepadEvent::BUTTON_UP,
                                          platform::NativeGamepadEvent::AXIS_MOVE};
constexpr const char* KEY_EVENTS[] = {platform::NativeKeyboardEvent::KEY_DOWN, platform::NativeKeyboardEvent::KEY_UP};
constexpr KeyControls::Control ARROWS[] = {KeyControls::Control::ArrowUp, KeyControls::Control::ArrowDown};

// The play screen's number of an arrow (its touchState).
int arrowState(KeyControls::Control arrow) { return arrow == KeyControls::Control::ArrowUp ? 1 : 2; }

// The desktop profile reports a runtime other than iOS (ConstantsGame::isDesktop is about a debugger
// runtime instead).
bool onDesktop() { return !config::ConstantsGame::isIOS; }

// Whether a touch on the object's centre would reach it: the object is on the stage and nothing
// drawn over it there takes the touch first.
bool touchReaches(const vovuvuzo::DisplayObject& object) {
    vovuvuzo::Stage* const stage = object.stage();
    if (!stage) return false;
    platform::Rectangle bounds;
    object.getBounds(stage, bounds);
    const platform::Point centre(bounds.x + bounds.width / 2.0, bounds.y + bounds.height / 2.0);
    for (const vovuvuzo::DisplayObject* hit = stage->hitTest(centre, true); hit; hit = hit->parent()) {
        if (hit == &object) return true;
    }
    return false;
}

}  // namespace

GameManager::GameManager()
    : mSplashPanel(std::make_shared<SplashPanel>()),
      mGameEndPanel(std::make_shared<GameEndPanel>()),
      mWaitingPanel(std::make_shared<WaitingPanel>()),
      mQgroupPanel(std::make_shared<QgroupPanel>()),
      mPausePanel(std::make_shared<PausePanel>()),
      mGameView(std::make_shared<GameView>()) {
    init();
    diagnostics::yxlog("[main]init----------OK!");
    VovuvuzoWorld::getInstance()->addToContent(mSplashPanel);
}

void GameManager::init() {
    initServices();
    for (const auto& panel : {std::static_pointer_cast<vovuvuzo::EventDispatcher>(mSplashPanel),
                              std::static_pointer_cast<vovuvuzo::EventDispatcher>(mGameEndPanel),
                              std::static_pointer_cast<vovuvuzo::EventDispatcher>(mQgroupPanel)}) {
        panel->addEventListener(vovuvuzo::TouchEvent::TOUCH, this, &GameManager::onBtn);
    }
    mGameView->addEventListener(GameEvent::E_GAME_JUST_HIT, this, &GameManager::onGameEvent);
    mGameView->addEventListener(GameEvent::E_GAME_END, this, &GameManager::onGameEvent);
    mGameEndPanel->addEventListener(GameEndPanel::SHOW_OVER, this, &GameManager::onShowOver);
    listenForKeys();
}

GameManager::~GameManager() {
    const auto nativeStage = mNativeStage.lock();
    if (!nativeStage) return;
    for (const char* type : GAMEPAD_EVENTS) {
        nativeStage->removeEventListener(type, platform::NativeEventDispatcher::NativeListener::member(
                                                   this, &GameManager::onGamepad));
    }
    for (const char* type : KEY_EVENTS) {
        nativeStage->removeEventListener(
            type, platform::NativeEventDispatcher::NativeListener::member(this, &GameManager::onNativeKey));
    }
}

// The engine broadcasts keys to its stage's tree, the stage included: the stage hears every one
// while the engine runs, and the native stage the rest. The controllers are heard on the native
// stage, after the main object's pause: a press it took to pause or resume the run does not come
// here.
void GameManager::listenForKeys() {
    vovuvuzo::Vovuvuzo* const engine = vovuvuzo::Vovuvuzo::current();
    if (!engine) return;
    engine->stage()->addEventListener(vovuvuzo::KeyboardEvent::KEY_DOWN, this, &GameManager::onKey);
    engine->stage()->addEventListener(vovuvuzo::KeyboardEvent::KEY_UP, this, &GameManager::onKey);
    mNativeStage = engine->nativeStage();
    for (const char* type : GAMEPAD_EVENTS) {
        engine->nativeStage()->addEventListener(
            type, platform::NativeEventDispatcher::NativeListener::member(this, &GameManager::onGamepad),
            CONTROLLER_PRIORITY);
    }
    for (const char* type : KEY_EVENTS) {
        engine->nativeStage()->addEventListener(
            type, platform::NativeEventDispatcher::NativeListener::member(this, &GameManager::onNativeKey));
    }
}

void GameManager::initServices() {
    using config::ConstantsGame;
    const auto& record = services::GameRecordVO::getInstance();
    services::GAManager::init(config::Constants::GA_ID(), std::string(config::Constants::APP_ID), !ConstantsGame::isIOS,
                              record->isCoreUser(), record->mGUID());
    services::AdManager::init(config::Constants::bannerID(), config::Constants::interstitialID(), ConstantsGame::isIOS);
    services::IOSFunctionManager::init(ConstantsGame::isIOS, config::Constants::APP_URL());
    services::GCManager::init();
}

void GameManager::onBtn(vovuvuzo::TouchEvent& event) {
    const auto* target = dynamic_cast<const vovuvuzo::DisplayObject*>(event.target());
    if (!target || !event.getTouch(*target, vovuvuzo::TouchPhase::ENDED)) return;
    pressButton(event.target());
}

void GameManager::pressButton(const vovuvuzo::EventDispatcher* target) {
    if (actOnButton(target)) GameServices::current().playBtn();
}

// The pause keys pause a run through the main object, which hears them while the engine is stopped
// too; here they only close the leaderboard panel.
void GameManager::onKey(vovuvuzo::KeyboardEvent& event) {
    const Control control = KeyControls::controlOf(event.keyCode());
    if (control == Control::Pause) {
        if (event.type() == vovuvuzo::KeyboardEvent::KEY_DOWN && !typingInAField()) closeLeaderboardPanel();
        return;
    }
    if (control == Control::None) return;
    const Input input = Input::key(event.keyCode(), event.keyLocation());
    if (event.type() == vovuvuzo::KeyboardEvent::KEY_UP) {
        releaseInput(input);
    } else if (!typingInAField()) {
        pressInput(input, control);
    }
}

// A stopped engine hears no keys: meanwhile they are heard on the native stage, where they only
// hold and let go of the arrows.
void GameManager::onNativeKey(platform::NativeEvent& event) {
    const auto* key = dynamic_cast<const platform::NativeKeyboardEvent*>(&event);
    if (!key || !vovuvuzo::Vovuvuzo::current() || engineRuns()) return;
    const Input input = Input::key(key->keyCode(), key->keyLocation());
    if (event.type() == platform::NativeKeyboardEvent::KEY_UP) {
        releaseInput(input);
    } else if (!typingInAField()) {
        pressInput(input, KeyControls::controlOf(key->keyCode()));
    }
}

// The pause buttons pause a run through the main object and here only close the leaderboard
// panel. Start comes here only where the main object did not take it for the pause: it is the main
// button. While the engine is stopped the inputs only hold and let go of the arrows.
void GameManager::onGamepad(platform::NativeEvent& event) {
    const auto* pad = dynamic_cast<const platform::NativeGamepadEvent*>(&event);
    if (!pad || !vovuvuzo::Vovuvuzo::current()) return;
    if (event.type() == platform::NativeGamepadEvent::AXIS_MOVE) {
        if (pad->axis() == platform::GamepadAxis::LeftY) moveStick(pad->controller(), pad->value());
        return;
    }
    Control control = PadControls::controlOf(pad->button());
    if (control == Control::PauseOrMainButton) control = Control::MainButton;
    if (control == Control::Pause) {
        if (event.type() == platform::NativeGamepadEvent::BUTTON_DOWN && engineRuns()) closeLeaderboardPanel();
        return;
    }
    if (control == Control::None) return;
    const Input input = Input::controller(pad->controller(), static_cast<int>(pad->button()));
    if (event.type() == platform::NativeGamepadEvent::BUTTON_DOWN) {
        pressInput(input, control);
    } else {
        releaseInput(input);
    }
}

// The stick's two directions are two inputs; one moved straight to the other end presses the new
// one before the old one lets go.
void GameManager::moveStick(std::int32_t controller, double value) {
    const Input up = Input::controller(controller, PadControls::STICK_UP);
    const Input down = Input::controller(controller, PadControls::STICK_DOWN);
    // The stick's axis grows downwards.
    const bool holdsUp = PadControls::stickHolds(-value, mKeys.holds(up));
    const bool holdsDown = PadControls::stickHolds(value, mKeys.holds(down));
    if (holdsUp) pressInput(up, Control::ArrowUp);
    if (holdsDown) pressInput(down, Control::ArrowDown);
    if (!holdsUp) releaseInput(up);
    if (!holdsDown) releaseInput(down);
}

// Keys typed into an input field (the log console's) are text, not the game's controls.
bool GameManager::typingInAField() {
    const vovuvuzo::Vovuvuzo* const engine = vovuvuzo::Vovuvuzo::current();
    return engine && engine->nativeStage()->isTyping();
}

bool GameManager::engineRuns() {
    const vovuvuzo::Vovuvuzo* const engine = vovuvuzo::Vovuvuzo::current();
    return engine && engine->isStarted();
}

// While the engine is stopped a press acts on nothing: an arrow's input is only held.
void GameManager::pressInput(const Input& input, Control control) {
    if (!engineRuns()) {
        if (control != Control::ArrowUp && control != Control::ArrowDown) return;
        mKeys.press(input);
        mKeys.holdArrow(input, control);
        return;
    }
    if (!mKeys.press(input)) return;
    if (control == Control::MainButton) {
        pressMainButton();
    } else if (control == Control::Leaderboard) {
        pressLeaderboardButton();
    } else {
        pressArrow(input, control);
    }
}

// While the engine is stopped the arrows look released already and nothing steers.
void GameManager::releaseInput(const Input& input) {
    const KeyControls::Released released = mKeys.release(input);
    if (!engineRuns()) return;
    if (released.arrowFree) arrowButton(released.arrow).release();
    if (released.wasSteering) steer(mKeys.steering());
}

// The arrow looks pressed from the first input holding it until the last lets go.
void GameManager::pressArrow(const Input& input, Control arrow) {
    yolt::YoltButton& button = arrowButton(arrow);
    if (!touchReaches(button)) return;
    if (!mKeys.holdsArrow(arrow)) button.press();
    mKeys.holdArrow(input, arrow);
    mGameView->pressArrow(arrowState(arrow));
}

void GameManager::steer(Control arrow) {
    if (arrow != Control::None && touchReaches(arrowButton(arrow))) {
        mGameView->pressArrow(arrowState(arrow));
    } else {
        mGameView->releaseArrow();
    }
}

yolt::YoltButton& GameManager::arrowButton(Control arrow) const {
    return arrow == Control::ArrowUp ? *mGameView->arrowUp() : *mGameView->arrowDown();
}

// The main button of the screen on top: the title's start, or the end panel's restart once the
// panel shows its buttons.
void GameManager::pressMainButton() {
    for (const auto& button : {mSplashPanel->btn_start, mGameEndPanel->btn_restart}) {
        if (button && touchReaches(*button)) {
            pressButton(button.get());
            return;
        }
    }
}

// The end panel's leaderboard button, once the panel shows its buttons.
void GameManager::pressLeaderboardButton() {
    if (touchReaches(*mGameEndPanel->btn_gc)) pressButton(mGameEndPanel->btn_gc.get());
}

void GameManager::letGoOfArrows() {
    const bool steering = mKeys.steering() != Control::None;
    for (const Control arrow : ARROWS) {
        if (mKeys.holdsArrow(arrow)) arrowButton(arrow).release();
    }
    if (steering) mGameView->releaseArrow();
}

void GameManager::steerHeld() {
    for (const Control arrow : ARROWS) {
        yolt::YoltButton& button = arrowButton(arrow);
        if (mKeys.holdsArrow(arrow) && touchReaches(button)) button.press();
    }
    if (mKeys.steering() != Control::None) steer(mKeys.steering());
}

void GameManager::releaseKeyboard() {
    const Control steering = mKeys.steering();
    const std::vector<Control> freed = mKeys.releaseAll(Input::Device::Keyboard);
    if (!engineRuns()) return;
    for (const Control arrow : freed) arrowButton(arrow).release();
    if (mKeys.steering() != steering) steer(mKeys.steering());
}

bool GameManager::playableRunShows() const noexcept {
    return mGameView->stage() && !mGameEndPanel->stage() && mGameView->playable();
}

void GameManager::showPausePanel() { VovuvuzoWorld::getInstance()->addToContent(mPausePanel); }

void GameManager::hidePausePanel() { mPausePanel->close(); }

bool GameManager::actOnButton(const vovuvuzo::EventDispatcher* target) {
    const auto& world = VovuvuzoWorld::getInstance();
    GameServices& services = GameServices::current();
    if (target == mSplashPanel->btn_start.get()) {
        mSplashPanel->close();
        world->addToContent(mGameView);
        startRun();
    } else if (target == mGameEndPanel->btn_play_small.get() || target == mGameEndPanel->btn_restart.get()) {
        mGameEndPanel->close();
        startRun();
    } else if (target == mGameEndPanel->btn_back.get()) {
        mGameView->close();
        mGameEndPanel->close();
        world->addToContent(mSplashPanel);
    } else if (target == mGameEndPanel->btn_gc.get()) {
        openLeaderboard(services);
        services.addOpenGC();
    } else if (target == mGameEndPanel->btn_rate.get()) {
        openRatingPage(services);
        services.addRate(true);
    } else if (target == mGameEndPanel->btn_qgroup.get()) {
        mQgroupPanel->refresh();
        world->addToContent(mQgroupPanel);
    } else if (mLeaderboardPanel && target == mLeaderboardPanel->btn_close.get()) {
        mLeaderboardPanel->close();
    } else {
        // The group panel's backdrop and the leaderboard's veil close their panels without the
        // button sound.
        if (target == mQgroupPanel->blackQuad.get()) mQgroupPanel->close();
        if (mLeaderboardPanel && target == mLeaderboardPanel->veil.get()) mLeaderboardPanel->close();
        return false;
    }
    return true;
}

void GameManager::openLeaderboard(GameServices& services) {
    if (onDesktop()) {
        showLeaderboardPanel();
        return;
    }
    showWaiting(LEADERBOARD_WAIT);
    services.showLeaderboard();
}

void GameManager::openRatingPage(GameServices& services) {
    showWaiting(RATE_WAIT);
    if (onDesktop()) {
        services.showSoftwareCentrePage(closeWaitingAtOnce());
    } else {
        services.showRatePanel(closeWaitingAtOnce());
    }
}

void GameManager::showLeaderboardPanel() {
    if (!mLeaderboardPanel) {
        mLeaderboardPanel = std::make_shared<LeaderboardPanel>();
        mLeaderboardPanel->addEventListener(vovuvuzo::TouchEvent::TOUCH, this, &GameManager::onBtn);
    }
    const auto& bestRuns = services::BestRuns::getInstance();
    mLeaderboardPanel->refresh(bestRuns ? bestRuns->runs() : std::vector<services::BestRuns::Run>{},
                               config::ConstantsGame::isCN);
    VovuvuzoWorld::getInstance()->addToContent(mLeaderboardPanel);
}

void GameManager::closeLeaderboardPanel() {
    if (mLeaderboardPanel) mLeaderboardPanel->close();
}

void GameManager::showWaiting(double seconds) {
    VovuvuzoWorld::getInstance()->addToContent(mWaitingPanel);
    mWaitingPanel->autoClose(seconds);
    mWaitingShowing = std::make_shared<const int>(0);
}

std::function<void()> GameManager::closeWaitingAtOnce() const {
    return [weakPanel = std::weak_ptr<WaitingPanel>(mWaitingPanel),
            showing = std::weak_ptr<const int>(mWaitingShowing)] {
        const auto panel = weakPanel.lock();
        if (panel && panel->stage() && !showing.expired()) panel->autoClose(0);
    };
}

void GameManager::startRun() {
    mGameView->startNewGame();
    mGameView->setModePlay();
}

void GameManager::onGameEvent(vovuvuzo::Event& event) {
    if (event.type() == GameEvent::E_GAME_JUST_HIT) {
        mGameView->showFlash([weakView = std::weak_ptr<GameView>(mGameView)] {
            if (const auto view = weakView.lock()) view->setModePause();
        });
    } else if (event.type() == GameEvent::E_GAME_END) {
        mGameView->showBlackCover();
        yolt::engineJuggler().delayCall(
            [weakPanel = std::weak_ptr<GameEndPanel>(mGameEndPanel)] {
                const auto panel = weakPanel.lock();
                if (!panel) return;
                VovuvuzoWorld::getInstance()->addToContent(panel);
                PlayVO::getInstance()->endGame();
            },
            END_PANEL_DELAY);
    }
}

void GameManager::onShowOver() { PlayVO::getInstance()->gameEndShowOver(); }

void GameManager::onShowFPS() { diagnostics::SWFProfiler::onSelect(nullptr); }

void GameManager::onRefreshData() {
    GameServices::current().regeistUser();
    diagnostics::yxlog("[debug] get game data from server");
}

}  // namespace game
