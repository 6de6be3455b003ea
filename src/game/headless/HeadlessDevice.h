#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/headless/HeadlessScript.h"

namespace platform {
class Clock;
class ManualClock;
class HeadlessStage;
class RunLoop;
struct DeviceProfile;
}  // namespace platform

namespace vovuvuzo {
class DisplayObject;
class Vovuvuzo;
}  // namespace vovuvuzo

namespace game {

// The device under a headless run: a native stage of a device profile without a window (headless
// OpenGL, or the recording GPU context), a manual clock installed for the device's lifetime and
// stepped by exactly 1/60 s a frame, and fingers put on objects of the engine's display tree
// found by name. Frames do not depend on the machine's speed: before each turn the device waits
// until the worker threads have run every job submitted so far, so background decoding is handed
// back on the same turn every time. Main thread only; one device at a time.
class HeadlessDevice {
public:
    // The finger a script's "tap" uses; "press" and "release" use one finger per arrow.
    static constexpr int TAP_FINGER = 3;

    HeadlessDevice(const platform::DeviceProfile& profile, bool headlessGL);
    // Puts back the clock installed before.
    ~HeadlessDevice();
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    const std::shared_ptr<platform::HeadlessStage>& stage() const noexcept { return mStage; }
    platform::ManualClock& clock() const noexcept { return *mClock; }
    // The engine whose display tree the fingers touch; set once it exists.
    void attach(const std::shared_ptr<vovuvuzo::Vovuvuzo>& engine) { mEngine = engine; }

    // Installs a fresh manual clock reading 0 in place of the device's clock.
    void restartClock();

    // One frame: a turn of the run loop over the stage (input, timers, finished work, enter-frame,
    // where the engine advances and draws), after which the clock reads 1/60 s later.
    void runFrame();
    // Turns of the main loop without the stage (timers and finished work only), a frame of the
    // clock each, until `done` holds; false when it still does not after a minute of real time.
    bool waitFor(const std::function<bool()>& done);

    // Queues the input of a script's press, release, tap, key-down or key-up for the next frame;
    // other actions are not input and do nothing here. A press or tap goes to the centre of the
    // object of that name on screen (platform::ArgumentError naming it when there is none); a
    // release lifts the arrow's finger where it went down; a key goes down or up on the keyboard.
    void input(const HeadlessScript::Action& action);
    // The object of that name that is on screen: on the engine's stage, and it and every ancestor
    // shown (visible, not transparent, not scaled to nothing). An object matches by its own name,
    // or as the board field of that name of a screen in the tree; the topmost match counts.
    // platform::ArgumentError naming the object (quoted, platform::PrintableText) when none is on screen.
    std::shared_ptr<vovuvuzo::DisplayObject> findOnScreen(const std::string& name) const;
    // The native pixel at the centre of a display object's bounds on the engine's stage.
    std::pair<double, double> nativeCentre(const vovuvuzo::DisplayObject& object) const;
    // Writes what the screen shows now as a PNG file of the device's native size (headless
    // OpenGL only).
    void screenshot(const std::string& path) const;

private:
    vovuvuzo::Vovuvuzo& engine() const;

    std::shared_ptr<platform::ManualClock> mClock;
    std::shared_ptr<platform::Clock> mPreviousClock;
    std::shared_ptr<platform::HeadlessStage> mStage;
    std::unique_ptr<platform::RunLoop> mLoop;
    std::weak_ptr<vovuvuzo::Vovuvuzo> mEngine;
    // Where each arrow's finger went down.
    std::map<int, std::pair<double, double>> mFingersDown;
};

}  // namespace game
