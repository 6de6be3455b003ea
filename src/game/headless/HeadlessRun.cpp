#include "game/headless/HeadlessRun.h"

#include <chrono>
#include <thread>

#include "config/app/ConstantsGame.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/headless/HeadlessProbe.h"
#include "game/headless/RecordingGameServices.h"
#include "game/level/GrownManagerVO.h"
#include "game/level/LevelVO.h"
#include "game/play/GameView.h"
#include "game/play/PEManager.h"
#include "toolkit/widgets/YoltButton.h"
#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ManualClock.h"
#include "platform/app/RunLoop.h"
#include "platform/fs/File.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngEncoder.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "platform/util/RandomSource.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace game {

namespace {

constexpr const char* DEVICE = "iphone";
constexpr double ASSET_SCALE = 2.0;
constexpr int LAYOUT_SCALE = 2;
constexpr auto LOAD_LIMIT = std::chrono::seconds(60);
constexpr int UP_TOUCH = 1;
constexpr int DOWN_TOUCH = 2;
constexpr int TAP_TOUCH = 3;

// Runs main-loop turns until `done`, a frame of the manual clock each, for the work that finishes on
// other threads (giving up after a minute of real time).
template <class Done>
bool waitFor(platform::ManualClock& clock, Done done) {
    platform::RunLoop loop(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + LOAD_LIMIT;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        clock.advanceFrames(1);
        loop.runTurn();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

HeadlessRun::HeadlessRun(Options options)
    : mOptions(std::move(options)),
      mPreviousMultitouch(vovuvuzo::Vovuvuzo::multitouchEnabled()),
      mPreviousImmuneToScore(config::ConstantsGame::TEST_IMMUNE_TO_SCORE),
      mServices(std::make_shared<RecordingGameServices>()) {
    const platform::DeviceProfile profile = platform::DeviceProfile::named(DEVICE);
    config::ConstantsGame::init(profile.fullScreenWidth, profile.fullScreenHeight);
    config::ConstantsGame::TEST_IMMUNE_TO_SCORE = mOptions.immuneToScore;
    GameServices::install(mServices);
    // Everything runs on manual clocks from the start, whatever ran in the process before. Starting
    // the engine and loading take as many turns, a frame each, as the worker threads need; the run
    // then starts on a fresh clock, so that its frames fall on the same times in every run (the
    // engine's frame times are whole milliseconds, and what a tween makes of their sums depends on
    // where they fall).
    mClock = std::make_shared<platform::ManualClock>();
    mPreviousClock = platform::Clock::install(mClock);
    startEngine();
    loadAssets();
    mClock = std::make_shared<platform::ManualClock>();
    platform::Clock::install(mClock);
    mEngine->start();
    mEngine->makeCurrent();
    mLoop = std::make_unique<platform::RunLoop>(mNativeStage);
    startGame();
}

HeadlessRun::~HeadlessRun() {
    mProbe.reset();
    if (mView) mView->removeFromParent(true);
    mView.reset();
    PEManager::resetInstance();
    yolt::TextureRouter::setAssets(nullptr);
    mLoop.reset();
    mEngine->dispose();
    mEngine.reset();
    mAssets.reset();
    platform::Clock::install(mPreviousClock);
    GameServices::install(nullptr);
    config::ConstantsGame::TEST_IMMUNE_TO_SCORE = mPreviousImmuneToScore;
    vovuvuzo::Vovuvuzo::setMultitouchEnabled(mPreviousMultitouch);
    platform::File::setApplicationDirectory("");
}

void HeadlessRun::startEngine() {
    vovuvuzo::Vovuvuzo::setMultitouchEnabled(true);
    mNativeStage = std::make_shared<platform::HeadlessStage>(
        platform::DeviceProfile::named(DEVICE),
        mOptions.headlessGL ? nullptr : platform::RecordingContext3D::provider());
    mEngine = std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, mNativeStage,
                                                   *config::ConstantsGame::VIEW_PORT, nullptr, "auto",
                                                   "baselineConstrained");
    const platform::Rectangle& stageRect = *config::ConstantsGame::STAGE_RECT;
    mEngine->stage()->setStageWidth(static_cast<int>(stageRect.width));
    mEngine->stage()->setStageHeight(static_cast<int>(stageRect.height));
    if (!waitFor(*mClock, [this] { return mEngine->root() != nullptr; })) {
        throw platform::IllegalOperationError("[HeadlessRun] the engine got no GPU context");
    }
}

void HeadlessRun::loadAssets() {
    platform::File::setApplicationDirectory(mOptions.assetDirectory);
    const platform::File application = platform::File::applicationDirectory();
    mAssets = std::make_shared<vovuvuzo::AssetManager>(ASSET_SCALE);
    mAssets->setVerbose(false);
    mAssets->enqueue(application.resolvePath("textures/4x"), application.resolvePath("data"),
                     application.resolvePath("pe"));
    bool loaded = false;
    mAssets->loadQueue([&loaded](double ratio) { loaded = ratio == 1.0; });
    if (!waitFor(*mClock, [&loaded] { return loaded; }) || !mAssets->getXml("layout")) {
        throw platform::IllegalOperationError("[HeadlessRun] the asset pack did not load from " +
                                              mOptions.assetDirectory);
    }
    yolt::TextureRouter::init(mAssets, config::ConstantsGame::isCN);
    yolt::YoltCook::importData(mAssets->getXml("layout"), LAYOUT_SCALE);
}

void HeadlessRun::startGame() {
    GrownManagerVO::init(platform::Value::null());
    services::GameRecordVO::init(platform::Value::null());
    services::GameServerVO::init(platform::Value::object({{"game_global_factor", mOptions.gameFactor}}));
    platform::RandomSource::shared().reseed(mOptions.seed);
    LevelVO::resetForTesting();
    PEManager::resetInstance();
    mView = std::make_shared<GameView>();
    std::static_pointer_cast<vovuvuzo::DisplayObjectContainer>(mEngine->root())->addChild(mView);
    mProbe = std::make_shared<HeadlessProbe>(mView);
    listenAsTheGameManager();
    mView->startNewGame();
    if (mOptions.startPlaying) mView->setModePlay();
}

// As the game manager does: the hit flashes the screen and pauses it at the flash's middle; the
// end covers the screen and ends the run.
void HeadlessRun::listenAsTheGameManager() {
    const std::weak_ptr<GameView> view = mView;
    mView->addEventListener(GameEvent::E_GAME_JUST_HIT, vovuvuzo::EventListener::of(*mView, [view] {
                                if (const auto screen = view.lock()) {
                                    const std::weak_ptr<GameView> paused = screen;
                                    screen->showFlash([paused] {
                                        if (const auto target = paused.lock()) target->setModePause();
                                    });
                                }
                            }));
    mView->addEventListener(GameEvent::E_GAME_END, vovuvuzo::EventListener::of(*mView, [view, ended = mEnded] {
                                if (const auto screen = view.lock()) screen->showBlackCover();
                                *ended = true;
                            }));
}

HeadlessRun::Result HeadlessRun::run(const HeadlessScript& script) {
    const int first = mFrame + 1;
    auto next = script.actions().begin();
    const auto end = script.actions().end();
    while (!mFailure && mFrame - first + 1 < mOptions.maxFrames) {
        const int frameInRun = mFrame - first + 2;
        bool stop = false;
        for (; next != end && next->frame == frameInRun; ++next) {
            if (next->kind == HeadlessScript::Kind::Stop) stop = true;
            if (next->kind != HeadlessScript::Kind::Screenshot) act(*next);
        }
        if (stop || !advance(1)) break;
        if (*mEnded) break;
        for (auto shot = script.actions().begin(); shot != end; ++shot) {
            if (shot->frame == frameInRun && shot->kind == HeadlessScript::Kind::Screenshot) screenshot(shot->argument);
        }
    }
    return Result{mFrame - first + 1, mProbe->lines(), mFailure};
}

bool HeadlessRun::advance(int frames) {
    for (int count = 0; count < frames && !mFailure; ++count) {
        mProbe->beginFrame(++mFrame);
        mLoop->runFrames(1);
        // A recording context keeps every call and draw; a long run needs only the current frame's.
        if (auto* recording = dynamic_cast<platform::RecordingContext3D*>(mEngine->context())) {
            recording->clearCalls();
            recording->clearDraws();
        }
        if (std::optional<std::string> broken = mProbe->endFrame()) {
            const std::vector<std::string>& traced = mProbe->lines();
            mFailure = *broken + (traced.empty() ? std::string() : " (last probe line: " + traced.back() + ")");
        }
    }
    return !mFailure;
}

const std::vector<std::string>& HeadlessRun::lines() const { return mProbe->lines(); }

void HeadlessRun::act(const HeadlessScript::Action& action) {
    switch (action.kind) {
        case HeadlessScript::Kind::Press: touch(action.argument, true); break;
        case HeadlessScript::Kind::Release: touch(action.argument, false); break;
        case HeadlessScript::Kind::Tap: {
            const std::shared_ptr<vovuvuzo::DisplayObject> button = findNamed(action.argument);
            if (!button) throw platform::ArgumentError("[HeadlessRun] no button named " + action.argument);
            const auto [x, y] = nativeCentre(*button);
            mNativeStage->touchBegin(TAP_TOUCH, x, y);
            mNativeStage->touchEnd(TAP_TOUCH, x, y);
            break;
        }
        default: break;
    }
}

void HeadlessRun::touch(const std::string& arrow, bool begin) {
    const bool up = arrow == "up";
    const auto [x, y] = nativeCentre(up ? *mView->arrowUp() : *mView->arrowDown());
    if (begin) {
        mNativeStage->touchBegin(up ? UP_TOUCH : DOWN_TOUCH, x, y);
    } else {
        mNativeStage->touchEnd(up ? UP_TOUCH : DOWN_TOUCH, x, y);
    }
}

std::pair<double, double> HeadlessRun::nativeCentre(const vovuvuzo::DisplayObject& object) const {
    platform::Rectangle bounds;
    object.getBounds(mEngine->stage().get(), bounds);
    const double scale = mEngine->viewPort().width / mEngine->stage()->stageWidth();
    return {(bounds.x + bounds.width / 2.0) * scale, (bounds.y + bounds.height / 2.0) * scale};
}

std::shared_ptr<vovuvuzo::DisplayObject> HeadlessRun::findNamed(const std::string& name) const {
    if (name == "touch_arrow_up") return mView->arrowUp();
    if (name == "touch_arrow_down") return mView->arrowDown();
    std::vector<std::shared_ptr<vovuvuzo::DisplayObject>> open{mView};
    while (!open.empty()) {
        std::shared_ptr<vovuvuzo::DisplayObject> object = std::move(open.back());
        open.pop_back();
        if (object->name() == name) return object;
        if (const auto container = std::dynamic_pointer_cast<vovuvuzo::DisplayObjectContainer>(object)) {
            for (int index = 0; index < container->numChildren(); ++index) open.push_back(container->getChildAt(index));
        }
    }
    return nullptr;
}

void HeadlessRun::screenshot(const std::string& path) const {
    const std::shared_ptr<platform::BitmapData> picture = mNativeStage->captureFrame();
    platform::PngEncoder::writeFile(*picture, platform::File(path));
}

}  // namespace game
