/*
 * Plays a script against the whole game on a headless device. The constructor applies the device
 * profile, carries the launch calendar onto the new manual clock, reseeds randomness and makes
 * OpenGame attached to the device. run feeds each frame's actions before its turn and takes its
 * screenshots after; runFrame then gathers the trace lines. Once the game manager exists,
 * watchTheGame makes the probe, whose lines and invariant checks are merged every later frame. A
 * failing action, screenshot or invariant ends the loop with a message framed by the script.
 */
#include "game/headless/HeadlessGame.h"

#include <algorithm>
#include <cmath>

#include "config/app/Constants.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "game/app/GameManager.h"
#include "game/app/OpenGame.h"
#include "game/app/VovuvuzoWorld.h"
#include "game/headless/HeadlessDevice.h"
#include "game/headless/HeadlessProbe.h"
#include "game/headless/HeadlessURLOpener.h"
#include "game/play/GameView.h"
#include "game/ui/GameEndPanel.h"
#include "platform/app/Clock.h"
#include "platform/app/LaunchStopwatch.h"
#include "platform/app/ManualClock.h"
#include "platform/app/NativeApplication.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/ClockedAudioOutput.h"
#include "platform/net/URLOpener.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "platform/util/PrintableText.h"
#include "platform/util/RandomSource.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace game {

namespace {

// Rounds to the nearest integer, for example 63.4 gives "63".
std::string whole(double value) { return std::to_string(std::lround(value)); }

// A message of the platform about a file the script named: the file's path quoted as the script's
// text is in errors, wherever the message mentions it, and the rest of the message escaped.
std::string mentioningQuoted(const std::string& message, const std::string& path) {
    // Example: message "cannot open a.png: denied" with path "a.png" becomes escaped("cannot open
    // ") + quoted("a.png") + escaped(": denied"). An empty path skips the loop and escapes the
    // whole message; each search resumes after the previous match.
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at = message.find(path); !path.empty() && at != std::string::npos;
         at = message.find(path, from)) {
        shown += platform::PrintableText::escaped(message.substr(from, at - from)) + platform::PrintableText::quoted(path);
        from = at + path.size();
    }
    return shown + platform::PrintableText::escaped(message.substr(from));
}

}  // namespace

const std::string HeadlessGame::STORAGE_FOLDER = std::string(config::Constants::APP_ID) + ".headless";

HeadlessGame::HeadlessGame(Options options)
    : mOptions(std::move(options)),
      mOpener(std::make_shared<HeadlessURLOpener>()),
      mPreviousOpener(platform::URLOpener::install(mOpener)) {
    // The calendar is read before HeadlessDevice installs its manual clock, so setDate continues
    // the clock in force at launch.
    const platform::DeviceProfile profile = platform::DeviceProfile::named(mOptions.device);
    profile.apply();
    const double calendar = platform::Clock::current().dateMilliseconds();
    mDevice = std::make_unique<HeadlessDevice>(profile, true);
    mDevice->clock().setDate(calendar);
    mAudio = std::make_unique<platform::ClockedAudioOutput>(platform::AudioMixer::shared(),
                                                            platform::ClockedAudioOutput::Keep::Nothing);
    // Reseeded before OpenGame::create so every random draw of the game follows the seed.
    platform::RandomSource::shared().reseed(mOptions.seed);
    mGame = OpenGame::create(mDevice->stage());
    // Attached only once the game exists, so finger lookups reach its display tree.
    mDevice->attach(mGame->engine());
}

HeadlessGame::~HeadlessGame() {
    // The probe goes first, before the game view it listens to is shut down; then the static
    // texture and board data are cleared and the previous opener is put back.
    mProbe.reset();
    mGame->shutDown();
    yolt::TextureRouter::setAssets(nullptr);
    yolt::YoltCook::importData(nullptr, 0);
    platform::URLOpener::install(mPreviousOpener);
}

HeadlessGame::Result HeadlessGame::run(const HeadlessScript& script) {
    auto next = script.actions().begin();
    const auto end = script.actions().end();
    bool stop = false;
    // mFrame is raised before the actions are read, so the first frame is 1.
    while (!stop && !mFailure && mFrame < mOptions.maxFrames) {
        ++mFrame;
        std::vector<const HeadlessScript::Action*> screenshots;
        // Actions must come in frame order: one whose frame has already passed is never reached,
        // and neither is any action after it. Stop and screenshot actions also go through act,
        // where input ignores them.
        for (; next != end && next->frame == mFrame; ++next) {
            if (next->kind == HeadlessScript::Kind::Stop) stop = true;
            if (next->kind == HeadlessScript::Kind::Screenshot) screenshots.push_back(&*next);
            act(script, *next);
        }
        // A failing action skips that frame's turn, yet the frame is still counted in the result.
        if (mFailure) break;
        runFrame();
        // Taken after the turn so the picture shows what frame n drew.
        for (const HeadlessScript::Action* shot : screenshots) screenshot(script, *shot);
    }
    if (!stop && !mFailure) mFailure = "frame limit " + std::to_string(mOptions.maxFrames) + " reached without stop";
    // Runs on failure too, so the application always leaves as on quitting.
    platform::NativeApplication::nativeApplication()->notifyExiting();
    return Result{mFrame, mLines, mFailure, mLaunchToTitleMs};
}

void HeadlessGame::act(const HeadlessScript& script, const HeadlessScript::Action& action) {
    try {
        mDevice->input(action);
    } catch (const platform::Error& error) {
        fail(script, action, error.message());
    }
}

void HeadlessGame::screenshot(const HeadlessScript& script, const HeadlessScript::Action& action) {
    try {
        mDevice->screenshot(action.argument);
    } catch (const platform::Error& error) {
        // Only the first failure is kept.
        if (!mFailure) {
            fail(script, action,
                 "the screenshot " + platform::PrintableText::quoted(action.argument) + ": " +
                     mentioningQuoted(error.message(), action.argument));
        }
    }
}

void HeadlessGame::fail(const HeadlessScript& script, const HeadlessScript::Action& action, const std::string& problem) {
    mFailure = script.errorAt(action, "frame " + std::to_string(mFrame) + ": " + problem);
}

void HeadlessGame::runFrame() {
    if (mProbe) mProbe->beginFrame(mFrame);
    // The probe's line count before the turn marks where this frame's new lines begin.
    const std::size_t probed = mProbe ? mProbe->lines().size() : 0;
    mDevice->runFrame();
    traceOpenedURLs();
    traceNativeViews();
    // Runs on the first frame after the game manager appears; from then on mProbe is set, so it
    // never runs again.
    if (!mProbe && mGame->gameManager()) watchTheGame();
    if (!mProbe) return;
    // The play screen's invariants hold while it shows; between runs it waits off the stage.
    std::optional<std::string> broken;
    // Invariants are checked only while the play screen is on the stage; the listeners' lines
    // still flow at other times.
    if (mGame->gameManager()->gameView()->stage()) broken = mProbe->endFrame();
    const std::vector<std::string>& probeLines = mProbe->lines();
    // Within a frame the order is SHOW_OVER (raised during the turn), opened URLs, native views,
    // the probe's lines, then screens.
    mLines.insert(mLines.end(), probeLines.begin() + static_cast<std::ptrdiff_t>(probed), probeLines.end());
    traceScreens();
    // Set after the lines are merged, so the failing frame's lines are in the result.
    if (broken) mFailure = *broken;
}

// Once the game has initialised, on the frame that showed the title panel: the time since the
// spawn, the ready line, then the probe on the play screen and the end panel's SHOW_OVER.
void HeadlessGame::watchTheGame() {
    mLaunchToTitleMs = platform::LaunchStopwatch::millisecondsSinceSpawn();
    const vovuvuzo::Stage& stage = *mGame->engine()->stage();
    // The content layer's x is rounded; it shows the world's iPad shift.
    trace("ready stage " + std::to_string(stage.stageWidth()) + " x " + std::to_string(stage.stageHeight()) +
          " layers x " + whole(mGame->world()->contentLayerSprite()->x()));
    const GameManager& manager = *mGame->gameManager();
    mProbe = std::make_shared<HeadlessProbe>(manager.gameView());
    mProbe->beginFrame(mFrame);
    manager.gameEndPanel()->addEventListener(GameEndPanel::SHOW_OVER, this, &HeadlessGame::onShowOver);
}

void HeadlessGame::traceScreens() {
    const vovuvuzo::Sprite& layer = *mGame->world()->contentLayerSprite();
    std::string screens;
    for (int index = 0; index < layer.numChildren(); ++index) {
        screens += " " + std::string(layer.getChildAt(index)->className());
    }
    // Traced only on change; mScreens starts empty, so the first non-empty set of screens is
    // always traced.
    if (screens == mScreens) return;
    mScreens = screens;
    trace("screens" + screens);
}

void HeadlessGame::traceNativeViews() {
    const auto subviews = platform::UIWindow::keyWindow()->subviews();
    // Only the key window's subviews that are not hidden and take touches are counted.
    const auto views = static_cast<std::size_t>(std::count_if(subviews.begin(), subviews.end(), [](const auto& view) {
        return !view->hidden() && view->userInteractionEnabled();
    }));
    if (views == mNativeViews) return;
    mNativeViews = views;
    trace("native views " + std::to_string(views));
}

void HeadlessGame::traceOpenedURLs() {
    for (const std::string& url : mOpener->takeOpened()) trace("open " + url);
}

void HeadlessGame::onShowOver() { trace("SHOW_OVER"); }

void HeadlessGame::trace(const std::string& what) { mLines.push_back("frame " + std::to_string(mFrame) + " " + what); }

}  // namespace game
