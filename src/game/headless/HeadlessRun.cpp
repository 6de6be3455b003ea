/*
 * Sets up one headless play session in the constructor and takes it down in the destructor. The
 * device profile sizes the game constants, recording services are installed, the engine is
 * attached to the headless device, the asset pack is loaded, the clock is restarted and a fresh
 * game view is wired up to stand in for the game manager. run() walks the script's frame-sorted
 * actions alongside a frame counter, hands each frame's actions to the device, advances that
 * frame, then takes that frame's screenshots. advance() wraps each device frame in the probe and
 * keeps the first broken invariant in mFailure, which ends both loops.
 */
#include "game/headless/HeadlessRun.h"

#include "config/app/ConstantsGame.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/headless/HeadlessDevice.h"
#include "game/headless/HeadlessProbe.h"
#include "game/headless/RecordingGameServices.h"
#include "game/level/GrownManagerVO.h"
#include "game/level/LevelVO.h"
#include "game/play/GameView.h"
#include "game/play/PEManager.h"
#include "game/play/PlayVO.h"
#include "platform/fs/File.h"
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

}  // namespace

// Members start in declaration order, so the multitouch flag and TEST_IMMUNE_TO_SCORE are saved
// here, before startEngine and the body overwrite them; the destructor puts them back.
HeadlessRun::HeadlessRun(Options options)
    : mOptions(std::move(options)),
      mPreviousMultitouch(vovuvuzo::Vovuvuzo::multitouchEnabled()),
      mPreviousImmuneToScore(config::ConstantsGame::TEST_IMMUNE_TO_SCORE),
      // Everything runs on manual clocks from the start, whatever ran in the process before.
      mDevice(std::make_unique<HeadlessDevice>(platform::DeviceProfile::named(DEVICE), mOptions.headlessGL)),
      mServices(std::make_shared<RecordingGameServices>()) {
    const platform::DeviceProfile profile = platform::DeviceProfile::named(DEVICE);
    // This must come before startEngine, which dereferences VIEW_PORT and STAGE_RECT.
    config::ConstantsGame::init(profile.fullScreenWidth, profile.fullScreenHeight);
    config::ConstantsGame::TEST_IMMUNE_TO_SCORE = mOptions.immuneToScore;
    // Installed before the game exists, so every service call the game makes is appended to
    // mServices->calls.
    GameServices::install(mServices);
    startEngine();
    loadAssets();
    // The run starts on a fresh clock, so that its frames fall on the same times in every run
    // whatever loading took (the engine's frame times are whole milliseconds, and what a tween
    // makes of their sums depends on where they fall).
    mDevice->restartClock();
    // The engine starts only once the assets are in and the clock has been restarted.
    mEngine->start();
    mEngine->makeCurrent();
    startGame();
}

// Runs in roughly the reverse order of construction. The probe and the view go while the engine
// still exists, and the PE manager and texture router are cleared before the engine is disposed.
HeadlessRun::~HeadlessRun() {
    mProbe.reset();
    // Detaches the view from the engine's root before the view is released.
    if (mView) mView->removeFromParent(true);
    mView.reset();
    PEManager::resetInstance();
    yolt::TextureRouter::setAssets(nullptr);
    mEngine->dispose();
    mEngine.reset();
    mAssets.reset();
    GameServices::install(nullptr);
    config::ConstantsGame::TEST_IMMUNE_TO_SCORE = mPreviousImmuneToScore;
    vovuvuzo::Vovuvuzo::setMultitouchEnabled(mPreviousMultitouch);
    platform::File::setApplicationDirectory("");
}

void HeadlessRun::startEngine() {
    vovuvuzo::Vovuvuzo::setMultitouchEnabled(true);
    mEngine = std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); }, mDevice->stage(),
                                                   *config::ConstantsGame::VIEW_PORT, nullptr, "auto",
                                                   "baselineConstrained");
    const platform::Rectangle& stageRect = *config::ConstantsGame::STAGE_RECT;
    // The stage takes STAGE_RECT's size with the fractions cut off.
    mEngine->stage()->setStageWidth(static_cast<int>(stageRect.width));
    mEngine->stage()->setStageHeight(static_cast<int>(stageRect.height));
    mDevice->attach(mEngine);
    // A waitFor that returns false is taken to mean the engine never got a root, and construction
    // fails with IllegalOperationError.
    if (!mDevice->waitFor([this] { return mEngine->root() != nullptr; })) {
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
    // The flag is set only when the reported ratio is exactly 1.0, so partial progress keeps
    // waitFor polling.
    mAssets->loadQueue([&loaded](double ratio) { loaded = ratio == 1.0; });
    if (!mDevice->waitFor([&loaded] { return loaded; }) || !mAssets->getXml("layout")) {
        throw platform::IllegalOperationError("[HeadlessRun] the asset pack did not load from " +
                                              mOptions.assetDirectory);
    }
    yolt::TextureRouter::init(mAssets, config::ConstantsGame::isCN);
    yolt::YoltCook::importData(mAssets->getXml("layout"), LAYOUT_SCALE);
}

void HeadlessRun::startGame() {
    // Null gives all six tier counts at 0, and GrownVO reads them through
    // GrownManagerVO::required(), so this must come before the game starts.
    GrownManagerVO::init(platform::Value::null());
    services::GameRecordVO::init(platform::Value::null());
    services::GameServerVO::init(platform::Value::object({{"game_global_factor", mOptions.gameFactor}}));
    // The run state keeps the tier record it made from the last run's score: remade from the fresh
    // records, every run starts in the same tier whatever ran before in the process.
    PlayVO::getInstance()->grownVO.reset();
    // Reseeded before the view is made, so everything the game draws from the shared stream
    // follows mOptions.seed.
    platform::RandomSource::shared().reseed(mOptions.seed);
    LevelVO::resetForTesting();
    PEManager::resetInstance();
    mView = std::make_shared<GameView>();
    std::static_pointer_cast<vovuvuzo::DisplayObjectContainer>(mEngine->root())->addChild(mView);
    mProbe = std::make_shared<HeadlessProbe>(mView);
    // The listeners are in place before startNewGame, so a hit or end raised at any time
    // afterwards is seen.
    listenAsTheGameManager();
    mView->startNewGame();
    if (mOptions.startPlaying) mView->setModePlay();
}

// As the game manager does: the hit flashes the screen and pauses it at the flash's middle; the
// end covers the screen and ends the run.
void HeadlessRun::listenAsTheGameManager() {
    // The listeners are stored on the view itself, so they capture weak pointers; a shared_ptr
    // here would make the view keep itself alive.
    const std::weak_ptr<GameView> view = mView;
    mView->addEventListener(GameEvent::E_GAME_JUST_HIT, vovuvuzo::EventListener::of(*mView, [view] {
                                if (const auto screen = view.lock()) {
                                    const std::weak_ptr<GameView> paused = screen;
                                    screen->showFlash([paused] {
                                        if (const auto target = paused.lock()) target->setModePause();
                                    });
                                }
                            }));
    // The lambda shares ownership of mEnded's flag, and run() reads that flag after every frame.
    mView->addEventListener(GameEvent::E_GAME_END, vovuvuzo::EventListener::of(*mView, [view, ended = mEnded] {
                                if (const auto screen = view.lock()) screen->showBlackCover();
                                *ended = true;
                            }));
}

HeadlessRun::Result HeadlessRun::run(const HeadlessScript& script) {
    // Script frames count from the run's first frame. With mFrame at 0, first is 1 and the first
    // pass has frameInRun 1; after an earlier run of 50 frames, first is 51 and frameInRun is
    // again 1.
    const int first = mFrame + 1;
    auto next = script.actions().begin();
    const auto end = script.actions().end();
    // mFrame - first + 1 is the number of frames this run has advanced so far, which is capped at
    // maxFrames.
    while (!mFailure && mFrame - first + 1 < mOptions.maxFrames) {
        const int frameInRun = mFrame - first + 2;
        bool stop = false;
        // This relies on the actions being sorted by frame: one iterator takes each frame's
        // actions in the order they were given, and every action goes to the device, a stop
        // included.
        for (; next != end && next->frame == frameInRun; ++next) {
            if (next->kind == HeadlessScript::Kind::Stop) stop = true;
            mDevice->input(*next);
        }
        // A stop on frame N breaks before that frame runs, so N - 1 frames are played.
        if (stop || !advance(1)) break;
        // The end flag ends the run after the frame that raised it, so no screenshot is taken for
        // that frame.
        if (*mEnded) break;
        // Screenshots are taken after their frame has run, by scanning the whole action list each
        // frame.
        for (auto shot = script.actions().begin(); shot != end; ++shot) {
            if (shot->frame == frameInRun && shot->kind == HeadlessScript::Kind::Screenshot) screenshot(shot->argument);
        }
    }
    // The frame count is the frames advanced during this call only.
    return Result{mFrame - first + 1, mProbe->lines(), mFailure, std::nullopt};
}

bool HeadlessRun::advance(int frames) {
    // The loop stops at the first broken invariant, so a failure already set makes any later call
    // return false without running a frame.
    for (int count = 0; count < frames && !mFailure; ++count) {
        mProbe->beginFrame(++mFrame);
        mDevice->runFrame();
        if (std::optional<std::string> broken = mProbe->endFrame()) {
            const std::vector<std::string>& traced = mProbe->lines();
            // The message gets the probe's last line appended when there is one, for example
            // "<problem> (last probe line: <line>)".
            mFailure = *broken + (traced.empty() ? std::string() : " (last probe line: " + traced.back() + ")");
        }
    }
    return !mFailure;
}

// Forwards to the probe, so the lines keep growing across calls to run and advance.
const std::vector<std::string>& HeadlessRun::lines() const { return mProbe->lines(); }

std::pair<double, double> HeadlessRun::nativeCentre(const vovuvuzo::DisplayObject& object) const {
    return mDevice->nativeCentre(object);
}

void HeadlessRun::screenshot(const std::string& path) const { mDevice->screenshot(path); }

}  // namespace game
