#include "game/app/OpenGame.h"

#include <optional>
#include <string>
#include <utility>

#include "config/app/Constants.h"
#include "config/app/ConstantsGame.h"
#include "config/app/DeviceTypeVO.h"
#include "diagnostics/console/TrConsole.h"
#include "diagnostics/console/go.h"
#include "diagnostics/log/yxlog.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchProcessor.h"
#include "engine/textures/EmbeddedAsset.h"
#include "engine/textures/Texture.h"
#include "engine/utils/StringUtil.h"
#include "extensions/admob/VornAdmob.h"
#include "extensions/rating/IOSFunction.h"
#include "game/app/GameClock.h"
#include "game/app/GameManager.h"
#include "game/app/GameServices.h"
#include "game/app/GameVO.h"
#include "game/app/LaunchPictures.h"
#include "game/app/PadControls.h"
#include "game/app/ServiceBindings.h"
#include "game/app/VovuvuzoWorld.h"
#include "game/play/PEManager.h"
#include "platform/app/NativeApplication.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/ext/UIWindow.h"
#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PendingPicture.h"
#include "platform/stage/NativeGamepadEvent.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/Stage.h"
#include "platform/system/Capabilities.h"
#include "platform/util/NumberConversion.h"
#include "services/lifecycle/ServiceShutdown.h"
#include "services/save/SaveManager.h"
#include "services/sound/SoundManager.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace game {

namespace {

std::shared_ptr<platform::TextField> sLogField;

// Lengths in the layout XML are in half points.
constexpr int LAYOUT_DIVISOR = 2;

// The rule above and below the game's lines in the console's log.
constexpr const char* LOG_RULE = "***************************";

// The pause hears a controller's buttons before the game manager does.
constexpr int PAUSE_BUTTON_PRIORITY = GameManager::CONTROLLER_PRIORITY + 1;

// The picture whose next instance shows `decoded`, the pixels of an instance made already, and
// whose later instances decode anew. The launch texture is made this way from the native launch
// bitmap's pixels, so that start-up decodes the picture once: the bitmap is dropped before the
// texture is made, and nothing draws into it.
vovuvuzo::EmbeddedAsset handingOnPixels(const vovuvuzo::EmbeddedAsset& picture,
                                        std::shared_ptr<platform::BitmapData> decoded) {
    auto pending = std::make_shared<std::shared_ptr<platform::BitmapData>>(std::move(decoded));
    return vovuvuzo::EmbeddedAsset(picture.className(), [picture, pending]() -> vovuvuzo::EmbeddedAsset::Instance {
        if (!*pending) return picture.instantiate();
        return std::make_shared<platform::Bitmap>(std::exchange(*pending, nullptr));
    });
}

}  // namespace

std::shared_ptr<OpenGame> OpenGame::create(const std::shared_ptr<platform::Stage>& nativeStage) {
    registerExtensions();
    const std::shared_ptr<OpenGame> game(new OpenGame(nativeStage));
    nativeStage->addChild(game);
    platform::UIWindow::install(nativeStage);
    return game;
}

// An extension keeps its first registration, so a second launch in the process changes nothing.
void OpenGame::registerExtensions() {
    extensions::VornAdmob::registerExtension();
    extensions::IOSFunction::registerExtension();
}

OpenGame::OpenGame(const std::shared_ptr<platform::Stage>& nativeStage) : mNativeStage(nativeStage) {
    using config::ConstantsGame;
    ConstantsGame::init(nativeStage->fullScreenWidth(), nativeStage->fullScreenHeight());
    mDeviceVO = ConstantsGame::deviceVO;
    // The engine's class switches must be set before an engine exists.
    vovuvuzo::Vovuvuzo::setMultitouchEnabled(true);
    vovuvuzo::Vovuvuzo::setHandleLostContext(!ConstantsGame::isIOS);
    mAssets = std::make_shared<vovuvuzo::AssetManager>(mDeviceVO->assetsScaleFactor, false);
    mAssets->setVerbose(platform::Capabilities::isDebugger());
    enqueueAssetFolders();
    // The launch picture decodes on a worker thread while the engine gets its GPU context; the
    // native bitmap has its pixels before the constructor returns, so nothing sees it without them.
    platform::PendingPicture launchPicture(LaunchPictures::encoded(ConstantsGame::isIPAD));
    showLaunchBitmap();
    createEngine(nativeStage);
    receiveLaunchPixels(launchPicture.take());
    hookActivation();
    hookPauseKeys(*nativeStage);
}

OpenGame::~OpenGame() {
    if (const auto application = platform::NativeApplication::nativeApplication()) {
        application->removeEventListener(platform::NativeApplication::ACTIVATE, NativeListener::member(this, &OpenGame::onActivate));
        application->removeEventListener(platform::NativeApplication::DEACTIVATE,
                                         NativeListener::member(this, &OpenGame::onDeactivate));
    }
    if (const auto nativeStage = mNativeStage.lock()) {
        for (const char* type : {platform::NativeKeyboardEvent::KEY_DOWN, platform::NativeKeyboardEvent::KEY_UP}) {
            nativeStage->removeEventListener(type, NativeListener::member(this, &OpenGame::onPauseKey));
        }
        nativeStage->removeEventListener(platform::NativeGamepadEvent::BUTTON_DOWN,
                                         NativeListener::member(this, &OpenGame::onPauseButton));
    }
}

void OpenGame::shutDown() {
    GameServices::install(nullptr);
    services::ServiceShutdown::run();
    // The particle systems it keeps were made on this engine's context, which goes now.
    PEManager::resetInstance();
    mVovuvuzo->dispose();
    // The engine keeps the native stage, which holds the main object: the ring is broken here.
    if (const auto nativeStage = mNativeStage.lock()) nativeStage->removeChild(this);
    platform::UIWindow::install(nullptr);
}

const std::shared_ptr<platform::TextField>& OpenGame::tf_log() noexcept { return sLogField; }

void OpenGame::enqueueAssetFolders() {
    const platform::File appDir = platform::File::applicationDirectory();
    const double scale = mDeviceVO->scaleFactor;
    mAssets->enqueue(appDir.resolvePath(vovuvuzo::formatString("textures/{0}x", scale)),
                     appDir.resolvePath(vovuvuzo::formatString("data", scale)),
                     appDir.resolvePath(vovuvuzo::formatString("pe", scale)));
}

// Placed at the viewport's corner now; sized to fill it once its pixels are in.
void OpenGame::showLaunchBitmap() {
    const platform::Rectangle& viewPort = *config::ConstantsGame::VIEW_PORT;
    mLaunchBitmap = std::make_shared<platform::Bitmap>();
    mLaunchBitmap->setX(viewPort.x);
    mLaunchBitmap->setY(viewPort.y);
    mLaunchBitmap->setSmoothing(true);
    addChild(mLaunchBitmap);
}

void OpenGame::receiveLaunchPixels(std::shared_ptr<platform::BitmapData> pixels) {
    const platform::Rectangle& viewPort = *config::ConstantsGame::VIEW_PORT;
    mLaunchBitmap->setBitmapData(pixels);
    mLaunchBitmap->setWidth(viewPort.width);
    mLaunchBitmap->setHeight(viewPort.height);
    const vovuvuzo::EmbeddedAsset picture =
        config::ConstantsGame::isIPAD ? LaunchPictures::ipad() : LaunchPictures::iphone();
    mLaunchPicture = std::make_unique<vovuvuzo::EmbeddedAsset>(handingOnPixels(picture, std::move(pixels)));
}

void OpenGame::createEngine(const std::shared_ptr<platform::Stage>& nativeStage) {
    const platform::Rectangle& stageRect = *config::ConstantsGame::STAGE_RECT;
    mVovuvuzo = std::make_shared<vovuvuzo::Vovuvuzo>([] { return VovuvuzoWorld::create(); }, nativeStage,
                                                     config::ConstantsGame::VIEW_PORT, nullptr, "auto",
                                                     "baselineConstrained");
    mVovuvuzo->stage()->setStageWidth(platform::toInt32(stageRect.width));
    mVovuvuzo->stage()->setStageHeight(platform::toInt32(stageRect.height));
    mVovuvuzo->setSimulateMultitouch(false);
    mVovuvuzo->setEnableErrorChecking(false);
    mVovuvuzo->addEventListener(vovuvuzo::Event::ROOT_CREATED, this, &OpenGame::onRootCreated);
}

void OpenGame::hookActivation() {
    if (config::ConstantsGame::isDesktop) return;
    const auto application = platform::NativeApplication::nativeApplication();
    application->addEventListener(platform::NativeApplication::ACTIVATE, NativeListener::member(this, &OpenGame::onActivate));
    application->addEventListener(platform::NativeApplication::DEACTIVATE,
                                  NativeListener::member(this, &OpenGame::onDeactivate));
}

// The controllers' buttons are heard before the game manager hears them, so that the pause is
// decided from the screens as they were before the press.
void OpenGame::hookPauseKeys(platform::Stage& nativeStage) {
    for (const char* type : {platform::NativeKeyboardEvent::KEY_DOWN, platform::NativeKeyboardEvent::KEY_UP}) {
        nativeStage.addEventListener(type, NativeListener::member(this, &OpenGame::onPauseKey));
    }
    nativeStage.addEventListener(platform::NativeGamepadEvent::BUTTON_DOWN,
                                 NativeListener::member(this, &OpenGame::onPauseButton), PAUSE_BUTTON_PRIORITY);
}

void OpenGame::onRootCreated() {
    removeChild(mLaunchBitmap.get());
    mLaunchBitmap.reset();
    mVovuvuzoWorld = std::dynamic_pointer_cast<VovuvuzoWorld>(mVovuvuzo->root());
    auto texture = vovuvuzo::Texture::fromEmbeddedAsset(*mLaunchPicture, false, false, mDeviceVO->scaleFactor, "bgra",
                                                        false);
    mLaunchPicture.reset();
    mVovuvuzoWorld->addEventListener(VovuvuzoWorld::E_LOAD_ASSETS_OK, this, &OpenGame::handle_start_init);
    mVovuvuzoWorld->start(std::move(texture), mAssets, mDeviceVO);
    mVovuvuzo->start();
}

void OpenGame::handle_start_init() {
    using config::ConstantsGame;
    GameVO::init(services::SaveManager::getInstance(), ConstantsGame::TEST_NO_SAVE);
    yolt::YoltCook::importData(mAssets->getXml("layout"), LAYOUT_DIVISOR);
    yolt::TextureRouter::init(mAssets, ConstantsGame::isCN);
    GameClock::init(*vovuvuzo::Vovuvuzo::current()->stage());
    const auto& sound = services::SoundManager::getInstance();
    sound->loadFile();
    initConsole();
    sound->setMute(ConstantsGame::TEST_SOUND_MUTE);
    if (ConstantsGame::isShowlog) {
        createLogField();
        diagnostics::yxlog("****** yxLog is active ******");
    }
    GameServices::install(std::make_shared<ServiceBindings>());
    mGameManager = std::make_shared<GameManager>();
}

void OpenGame::initConsole() {
    using config::Constants;
    using diagnostics::TrConsole;
    const std::shared_ptr<platform::Stage> nativeStage = mNativeStage.lock();
    const std::shared_ptr<OpenGame> self = shared_from_this();
    diagnostics::SWFProfiler::init(nativeStage, self);
    TrConsole::install(nativeStage, self, 1.0);
    TrConsole::regFn(TrConsole::G3, [] { TrConsole::show(); });
    TrConsole::getInstance().setupFN("ShowSWF", 0, [] { diagnostics::SWFProfiler::onSelect(nullptr); });
    const std::string appID(Constants::APP_ID);
    diagnostics::go::l(LOG_RULE, std::nullopt, "a");
    diagnostics::go::l("Game:" + appID, std::nullopt, "a");
    diagnostics::go::l("Version:" + std::string(Constants::VERSION) + " build-" +
                           std::to_string(TrConsole::getBuildNO(appID)),
                       std::nullopt, "a");
    diagnostics::go::l(LOG_RULE, std::nullopt, "a");
    TrConsole::show(false);
}

void OpenGame::createLogField() {
    const platform::Rectangle& stageRect = *config::ConstantsGame::STAGE_RECT;
    const int w = platform::toInt32(stageRect.width);
    const int h = platform::toInt32(stageRect.height);
    sLogField = std::make_shared<platform::TextField>();
    sLogField->setX(w * 0.04);
    sLogField->setY(h * 0.04);
    sLogField->setWidth(w * 0.8);
    sLogField->setHeight(h * 0.4);
    sLogField->setDefaultTextFormat(platform::TextFormat("SHeiti", 16, 0x00FF00));
    sLogField->setSelectable(false);
    sLogField->setMouseEnabled(false);
    addChild(sLogField);
    diagnostics::setYxlogField(sLogField);
}

void OpenGame::onActivate() {
    mActive = true;
    if (!mPausedByKey) resume();
}

// The window hears no release of a key while it has no focus: every key counts as let go.
void OpenGame::onDeactivate() {
    mActive = false;
    if (mGameManager) mGameManager->releaseKeyboard();
    halt();
}

// The pause keys pause and resume; the main-button keys (Enter, Space) resume too.
void OpenGame::onPauseKey(platform::NativeEvent& event) {
    const auto* key = dynamic_cast<const platform::NativeKeyboardEvent*>(&event);
    if (!key) return;
    const KeyControls::Control control = KeyControls::controlOf(key->keyCode());
    if (control != KeyControls::Control::Pause && control != KeyControls::Control::MainButton) return;
    if (event.type() == platform::NativeKeyboardEvent::KEY_UP) {
        mPauseKeys.release(key->keyCode(), key->keyLocation());
        return;
    }
    // Keys typed into an input field (the log console's) are text, not the pause.
    if (mVovuvuzo->nativeStage()->isTyping() || !mPauseKeys.press(key->keyCode(), key->keyLocation())) return;
    onPauseControl(control);
}

// A controller's buttons do not repeat, and type nothing into an input field. A press that paused
// or resumed the run goes no further: the game manager never hears it.
void OpenGame::onPauseButton(platform::NativeEvent& event) {
    const auto* pad = dynamic_cast<const platform::NativeGamepadEvent*>(&event);
    if (pad && onPauseControl(PadControls::controlOf(pad->button()))) event.stopImmediatePropagation();
}

// A pause is taken only while the run can still be played; a paused run goes on at the pause
// control or the main button.
bool OpenGame::onPauseControl(KeyControls::Control control) {
    using Control = KeyControls::Control;
    if (mPausedByKey) {
        if (control != Control::Pause && control != Control::MainButton && control != Control::PauseOrMainButton) {
            return false;
        }
        mPausedByKey = false;
        if (mActive) resume();
        return true;
    }
    if ((control == Control::Pause || control == Control::PauseOrMainButton) && mGameManager &&
        mGameManager->playableRunShows()) {
        mPausedByKey = true;
        halt();
        return true;
    }
    return false;
}

// What holds an arrow as the run goes on steers at once.
void OpenGame::resume() {
    if (mGameManager) mGameManager->hidePausePanel();
    mVovuvuzo->start();
    services::SoundManager::getInstance()->start();
    if (mGameManager) mGameManager->steerHeld();
}

// Every touch ends (as the touch processor ends them when the application is deactivated), as the
// engine cannot hear its end meanwhile, and the arrows are let go; the keys and controllers' inputs
// holding them stay held, followed while the engine is stopped. A run that can still be played is
// paused: it is drawn on, frozen, under the pause panel; elsewhere nothing is drawn until the
// engine starts again.
void OpenGame::halt() {
    if (const auto& touches = mVovuvuzo->touchProcessor()) touches->cancelTouches();
    const bool pausesRun = mGameManager && mGameManager->playableRunShows();
    if (mGameManager) mGameManager->letGoOfArrows();
    if (pausesRun) mGameManager->showPausePanel();
    mVovuvuzo->stop(!pausesRun);
    services::SoundManager::getInstance()->stop();
}

}  // namespace game
