#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/headless/HeadlessResult.h"
#include "game/headless/HeadlessScript.h"
#include "platform/util/LifetimeTracked.h"

namespace platform {
class ClockedAudioOutput;
class URLOpener;
}  // namespace platform

namespace game {

class HeadlessDevice;
class HeadlessProbe;
class HeadlessURLOpener;
class OpenGame;

// The whole game without a window: the main object (OpenGame) on a headless device of the chosen
// profile with headless OpenGL, on the manual clock in fixed 1/60 s steps with the sound mixed by
// that clock, with the real services and the record files of the storage directory, from the
// launch (asset loading, the game's initialisation, the title panel) through runs and panels for
// as long as a script says.
//
// Frames count from the launch: frame 1 is the first turn of the run loop after the main object
// is made. Background decoding is waited for before every turn, so the game reaches each point
// (the title panel included) on the same frame every time. A script's touches of frame n reach
// the game in turn n; its screenshots of frame n show the screen once turn n has drawn; "stop" at
// n ends the run after frame n, which the application then leaves as on quitting (the records
// are saved).
//
// The clock's calendar goes on from the one in force at launch (the system's in the executable),
// so that the records are dated by the real calendar while the frames stay on the manual clock.
// A web address the game opens (the rate button's store page, or on the desktop its software centre
// page) launches nothing: it is printed.
//
// The run's lines, each starting "frame <n>": "ready stage <w> x <h> layers x <x>" once the game
// has initialised; "screens <names>" whenever the screens on the world's content layer change
// (bottom first); "SHOW_OVER" when the end panel raises it; "open <url>" for each web address the
// game opens; "native views <count>" whenever the number of views the native extensions show over
// the game, taking touches, changes (the ad banner, an interstitial, the store sheet, the
// leaderboard); and the play screen's probe lines (spawns, passes, hits, ends; see HeadlessProbe),
// whose invariants are checked every frame the play screen is on the stage.
class HeadlessGame : public platform::LifetimeTracked {
public:
    // The storage folder of the executable's headless mode, under the user's data home beside the
    // window's: a headless run never touches the player's records.
    static const std::string STORAGE_FOLDER;

    struct Options {
        // "iphone", "ipad" or "desktop".
        std::string device = "iphone";
        std::uint64_t seed = 1;
        // The run fails after this many frames unless a "stop" comes first.
        int maxFrames = HeadlessScript::FRAME_LIMIT;
    };

    using Result = HeadlessResult;

    // Makes the main object on a new device; the application directory holds the asset pack.
    explicit HeadlessGame(Options options);
    // Shuts the game down (its services, then the engine; OpenGame::shutDown).
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Plays the script from frame 1. Runs once per game.
    Result run(const HeadlessScript& script);

private:
    void act(const HeadlessScript& script, const HeadlessScript::Action& action);
    void screenshot(const HeadlessScript& script, const HeadlessScript::Action& action);
    // Ends the run with the script's error about the action: "<file>:<line>: frame <n>: <problem>".
    void fail(const HeadlessScript& script, const HeadlessScript::Action& action, const std::string& problem);
    void runFrame();
    void watchTheGame();
    void traceScreens();
    void traceNativeViews();
    void traceOpenedURLs();
    void onShowOver();
    void trace(const std::string& what);

    Options mOptions;
    std::unique_ptr<HeadlessDevice> mDevice;
    std::unique_ptr<platform::ClockedAudioOutput> mAudio;
    std::shared_ptr<HeadlessURLOpener> mOpener;
    std::shared_ptr<platform::URLOpener> mPreviousOpener;
    std::shared_ptr<OpenGame> mGame;
    std::shared_ptr<HeadlessProbe> mProbe;
    int mFrame = 0;
    std::string mScreens;
    std::size_t mNativeViews = 0;
    std::vector<std::string> mLines;
    std::optional<std::string> mFailure;
    std::optional<double> mLaunchToTitleMs;
};

}  // namespace game
