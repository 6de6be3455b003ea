#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/app/FrameSteps.h"

namespace platform {

class Clock;
class ManualClock;
class Stage;

// The main loop of the application. A step of the game: the timers due now (TimerQueue), the work
// finished since the last step (MainLoop), then "enterFrame" on the native stage, where the engine
// advances and renders. One turn draws one frame: the native stage's input and window events, the
// turn's steps, and finally the stage shows what changed.
// Two kinds of loop:
// - on the installed Clock (headless runs, tests): one step per turn, turns following one another
//   at the frame rate: a real clock sleeps between them, a manual clock is stepped by exactly
//   1/60 s per turn;
// - in real time (a window): a clock of real time paces the turns and FrameSteps tells how many
//   steps each runs, so that the game keeps real-time speed however slowly frames are drawn; only
//   the last step of a turn draws its frame (Stage::drawsFrame), the steps before it catch up
//   unseen. The game's own clock, the installed one, moves by exactly 1/60 s after each step, so
//   that everything reading the time moves in whole steps, as in a headless run. Where the stage
//   waits for the display's refresh to show a frame (vertical sync), the display paces the turns;
//   elsewhere the loop sleeps until the next step is due. A sync that the driver grants but that
//   does not wait (frames come much faster than the refresh) is turned off, once, and traced.
// An error escaping any handler is traced and the loop goes on. Main thread only.
class RunLoop {
public:
    static constexpr double FRAME_RATE = 60.0;

    // A loop on the installed clock. `stage` may be null: the loop then runs only timers and
    // finished work.
    explicit RunLoop(std::shared_ptr<Stage> stage);
    // A loop in real time, read from `realTime`; `gameTime` is the installed clock, moved by the
    // loop.
    RunLoop(std::shared_ptr<Stage> stage, std::shared_ptr<Clock> realTime, std::shared_ptr<ManualClock> gameTime);

    void runTurn();
    // Runs turns until quit() is called or the stage's window is closed, then has the application
    // raise "exiting". From then on TerminationSignals only note signals.
    void run();
    // Runs `count` turns (fewer when quit() is called or the window is closed in between, and then
    // the application raises "exiting").
    void runFrames(int count);
    // Ends run() / runFrames() after the current step; the turn still shows its frame.
    void quit() noexcept { mQuit = true; }

    const std::shared_ptr<Stage>& stage() const noexcept { return mStage; }

private:
    static constexpr std::size_t SYNC_CHECK_TURNS = 15;
    // A sync that waits makes a turn last about a refresh; one that does not, much less.
    static constexpr double SYNC_WAIT_SHARE = 0.4;

    bool shouldStop() const;
    static void notifyExiting();
    void runStep(bool drawn);
    void runTimedTurn();
    void waitForNextFrame();
    void waitForNextStep();
    // Notes how long a turn shown in step with the display took, and turns the sync off when the
    // last turns came much faster than the display refreshes.
    void checkSync(double turnDuration);

    std::shared_ptr<Stage> mStage;
    std::shared_ptr<Clock> mRealTime;
    std::shared_ptr<ManualClock> mGameTime;
    bool mQuit = false;
    bool mPaced = false;
    double mFirstFrameTime = 0.0;
    std::int64_t mFramesPaced = 0;
    FrameSteps mSteps;
    bool mDisplayPaced = false;
    std::array<double, SYNC_CHECK_TURNS> mSyncedTurns{};
    std::size_t mSyncedTurnCount = 0;
};

}  // namespace platform
