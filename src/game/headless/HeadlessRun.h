#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/headless/HeadlessResult.h"
#include "game/headless/HeadlessScript.h"

namespace vovuvuzo {
class AssetManager;
class DisplayObject;
class Vovuvuzo;
}  // namespace vovuvuzo

namespace game {

class GameView;
class HeadlessDevice;
class HeadlessProbe;
class RecordingGameServices;

// The play screen run without a window on a manual clock: the engine on a headless device in fixed
// 1/60 s steps (touches, enter-frame, juggler, render), the shipped asset pack loaded through the
// asset manager, seeded random streams, recording services, and a script of frame-stamped actions
// injected as native touches at the buttons' centres (its keys reach no one: the game manager that
// answers them is not there). A probe traces spawns, passes, group changes, checkpoints, hits and
// the end, and checks the invariants after every frame; a broken invariant stops the run. One run
// at a time per process (the engine and the game are global).
class HeadlessRun {
public:
    struct Options {
        // The application directory of the asset pack (textures/4x, data, pe).
        std::string assetDirectory;
        std::uint64_t seed = 1;
        // Headless OpenGL, needed for screenshots; otherwise the recording GPU context.
        bool headlessGL = false;
        // The stored setting "game_global_factor", in percent.
        int gameFactor = 120;
        // The score below which the character passes through obstacles.
        int immuneToScore = 0;
        // Starts moving on the first frame, as the start button does; otherwise the run waits in
        // its idle mode for an arrow.
        bool startPlaying = true;
        // The run ends after this many frames unless a "stop" comes first.
        int maxFrames = 100000;
    };

    using Result = HeadlessResult;

    explicit HeadlessRun(Options options);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // Plays the script's actions on their frames, from the next frame on (frame numbers count
    // from the first frame of the run), until "stop", the last frame, the end of the run (a hit
    // flashes and pauses the screen, its end covers it, as the game manager does) or a broken
    // invariant.
    Result run(const HeadlessScript& script);
    // Runs frames without actions (past the end of the run too); false when an invariant broke.
    bool advance(int frames);

    int frame() const noexcept { return mFrame; }
    const std::shared_ptr<GameView>& view() const noexcept { return mView; }
    RecordingGameServices& services() const noexcept { return *mServices; }
    const std::vector<std::string>& lines() const;
    const std::optional<std::string>& failure() const noexcept { return mFailure; }
    vovuvuzo::Vovuvuzo& engine() const noexcept { return *mEngine; }
    // Writes what the screen shows now as a PNG file (headless OpenGL only).
    void screenshot(const std::string& path) const;
    // The native pixel at the centre of a display object, for touches.
    std::pair<double, double> nativeCentre(const vovuvuzo::DisplayObject& object) const;

private:
    void startEngine();
    void loadAssets();
    void startGame();
    void listenAsTheGameManager();

    Options mOptions;
    bool mPreviousMultitouch = false;
    int mPreviousImmuneToScore = 0;
    std::unique_ptr<HeadlessDevice> mDevice;
    std::shared_ptr<RecordingGameServices> mServices;
    std::shared_ptr<vovuvuzo::Vovuvuzo> mEngine;
    std::shared_ptr<vovuvuzo::AssetManager> mAssets;
    std::shared_ptr<GameView> mView;
    std::shared_ptr<HeadlessProbe> mProbe;
    int mFrame = 0;
    std::optional<std::string> mFailure;
    std::shared_ptr<bool> mEnded = std::make_shared<bool>(false);
};

}  // namespace game
