/*
 * Steps a headless stage one frame at a time for scripted runs. The constructor installs a fresh
 * manual clock and keeps the one it replaced for the destructor to put back, then builds the stage
 * and a run loop over it; the engine is attached later and held only weakly. Each frame waits for
 * worker jobs, runs one loop turn, then empties a recording context's kept calls. Script input
 * turns names into objects through findShown, which walks the engine's stage tree topmost first,
 * and nativeCentre maps an object's stage bounds to native pixels through the view port.
 */
#include "game/headless/HeadlessDevice.h"

#include <chrono>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"
#include "platform/app/RunLoop.h"
#include "platform/app/WorkerThreads.h"
#include "platform/fs/File.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngEncoder.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "platform/util/PrintableText.h"
#include "toolkit/boards/YoltCook.h"

namespace game {

namespace {

// Real time on steady_clock, not the manual clock, so a waitFor that never succeeds still ends.
constexpr auto WAIT_LIMIT = std::chrono::seconds(60);
// Press and release pick their finger by argument: "up" takes finger 1 and any other argument
// finger 2, and taps use TAP_FINGER 3, so a tap never lifts a held arrow.
constexpr int UP_FINGER = 1;
constexpr int DOWN_FINGER = 2;

// One ancestor without a visible area hides the whole subtree, so every link up to the root is
// checked, not just the object.
bool shown(const vovuvuzo::DisplayObject& object) {
    if (!object.stage()) return false;
    for (const vovuvuzo::DisplayObject* each = &object; each; each = each->parent()) {
        if (!each->hasVisibleArea()) return false;
    }
    return true;
}

// The object of that name on screen in the tree below `object`, children drawn last first.
std::shared_ptr<vovuvuzo::DisplayObject> findShown(const std::shared_ptr<vovuvuzo::DisplayObject>& object,
                                                   const std::string& name) {
    // The object itself beats its descendants, then a YoltCook screen's board field of that name,
    // then children from the last (drawn on top) down to the first, so the first hit found is the
    // topmost.
    if (object->name() == name && shown(*object)) return object;
    if (const auto screen = std::dynamic_pointer_cast<yolt::YoltCook>(object)) {
        if (auto field = screen->boardObject(name); field && shown(*field)) return field;
    }
    if (const auto container = std::dynamic_pointer_cast<vovuvuzo::DisplayObjectContainer>(object)) {
        for (int index = container->numChildren() - 1; index >= 0; --index) {
            if (auto found = findShown(container->getChildAt(index), name)) return found;
        }
    }
    return nullptr;
}

}  // namespace

// Member order matters: mClock is built before install runs, and mPreviousClock keeps what install
// returned. With headlessGL the stage gets a null context provider, otherwise the recording
// context's provider.
HeadlessDevice::HeadlessDevice(const platform::DeviceProfile& profile, bool headlessGL)
    : mClock(std::make_shared<platform::ManualClock>()),
      mPreviousClock(platform::Clock::install(mClock)),
      mStage(std::make_shared<platform::HeadlessStage>(
          profile, headlessGL ? nullptr : platform::RecordingContext3D::provider())),
      mLoop(std::make_unique<platform::RunLoop>(mStage)) {}

HeadlessDevice::~HeadlessDevice() { platform::Clock::install(mPreviousClock); }

// Lookups throw IllegalOperationError both before attach and after the engine has been destroyed,
// since only a weak pointer is kept.
vovuvuzo::Vovuvuzo& HeadlessDevice::engine() const {
    const auto engine = mEngine.lock();
    if (!engine) throw platform::IllegalOperationError("[HeadlessDevice] no engine is attached");
    return *engine;
}

// The destructor still puts back mPreviousClock, not the clock replaced here.
void HeadlessDevice::restartClock() {
    mClock = std::make_shared<platform::ManualClock>();
    platform::Clock::install(mClock);
}

void HeadlessDevice::runFrame() {
    // Waiting first means background work submitted so far is handed back on this turn, whatever
    // the machine's speed.
    platform::WorkerThreads::waitForJobs();
    mLoop->runFrames(1);
    // A recording context keeps every call and draw; a long run needs only the current frame's.
    if (const auto attached = mEngine.lock()) {
        // Only a recording context is emptied; any other context is left as it is.
        if (auto* recording = dynamic_cast<platform::RecordingContext3D*>(attached->context())) {
            recording->clearCalls();
            recording->clearDraws();
        }
    }
}

bool HeadlessDevice::waitFor(const std::function<bool()>& done) {
    // A loop with no stage runs timers and finished work but no enter-frame, so the engine neither
    // advances nor draws while waiting.
    platform::RunLoop loop(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!done()) {
        // When done() already holds on entry, no turn runs and the clock does not move.
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::WorkerThreads::waitForJobs();
        mClock->advanceFrames(1);
        loop.runTurn();
    }
    return true;
}

void HeadlessDevice::input(const HeadlessScript::Action& action) {
    using Kind = HeadlessScript::Kind;
    // Worked out for every kind, though only press and release use it.
    const int arrowFinger = action.argument == "up" ? UP_FINGER : DOWN_FINGER;
    switch (action.kind) {
        case Kind::Press: {
            // When no such arrow is on screen the ArgumentError leaves before any finger is
            // recorded; a second press of the same arrow overwrites the stored point.
            const auto [x, y] = nativeCentre(*findOnScreen(action.argument == "up" ? "touch_arrow_up" : "touch_arrow_down"));
            mFingersDown[arrowFinger] = {x, y};
            mStage->touchBegin(arrowFinger, x, y);
            break;
        }
        case Kind::Release:
            // A release with no finger down for that arrow does nothing.
            if (const auto down = mFingersDown.find(arrowFinger); down != mFingersDown.end()) {
                mStage->touchEnd(arrowFinger, down->second.first, down->second.second);
                mFingersDown.erase(down);
            }
            break;
        case Kind::Tap: {
            const auto [x, y] = nativeCentre(*findOnScreen(action.argument));
            mStage->touchBegin(TAP_FINGER, x, y);
            mStage->touchEnd(TAP_FINGER, x, y);
            break;
        }
        case Kind::KeyDown:
            // An unknown key name is ignored.
            if (const auto key = HeadlessScript::keyNamed(action.argument)) mStage->keyDown(*key);
            break;
        case Kind::KeyUp:
            if (const auto key = HeadlessScript::keyNamed(action.argument)) mStage->keyUp(*key);
            break;
        default: break;
    }
}

std::shared_ptr<vovuvuzo::DisplayObject> HeadlessDevice::findOnScreen(const std::string& name) const {
    if (auto found = findShown(engine().stage(), name)) return found;
    throw platform::ArgumentError("nothing named " + platform::PrintableText::quoted(name) + " is on screen");
}

std::pair<double, double> HeadlessDevice::nativeCentre(const vovuvuzo::DisplayObject& object) const {
    const vovuvuzo::Vovuvuzo& shown = engine();
    platform::Rectangle bounds;
    object.getBounds(shown.stage().get(), bounds);
    const platform::Rectangle& viewPort = shown.viewPort();
    // One scale serves both axes. Example: view port x 0 width 750 over stage width 375 gives
    // scale 2; bounds x 10 width 40 centre at 30, so native x is 60.
    const double scale = viewPort.width / shown.stage()->stageWidth();
    return {viewPort.x + (bounds.x + bounds.width / 2.0) * scale, viewPort.y + (bounds.y + bounds.height / 2.0) * scale};
}

void HeadlessDevice::screenshot(const std::string& path) const {
    const std::shared_ptr<platform::BitmapData> picture = mStage->captureFrame();
    platform::PngEncoder::writeFile(*picture, platform::File(path));
}

}  // namespace game
