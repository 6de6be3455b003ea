#pragma once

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
//   that everything reading the time moves in whole steps, as in a headless run. Each input event
//   is delivered before the first of the turn's steps at or after its arrival (those that came
//   after the last step fell due go before it): its arrival as the stage tells it, the time it came
//   where the window system stamps input so, else the time the stage read it, at the turn's start,
//   so that it acts at the turn's drawn step, however long before it came. Where the stage waits for the display's refresh to
//   show a frame (vertical sync), the display paces the turns; elsewhere the loop sleeps until the
//   next step is due. A sync that the driver grants but that does not wait (over many turns, frames
//   shown much faster than the display refreshes, which neither late frames nor a busy machine
//   cause) is turned off, once, and traced. While the stage rests (Stage::atRest: a stopped engine,
//   a hidden window) the loop runs no steps: it waits for an event, finished work or a due timer,
//   runs those, and runs a drawn step only where an event may have changed the picture; afterwards
//   the steps count from the moment it woke.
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
    // Turns shown in step with the display over which the loop tells whether the sync waits.
    static constexpr int SYNC_CHECK_TURNS = 60;
    // A sync that waits shows a frame about once a refresh at most; one that does not, faster.
    static constexpr double SYNC_WAIT_SHARE = 0.75;
    // The longest wait at rest, should nothing else end it sooner.
    static constexpr double REST_WAIT_MILLISECONDS = 1000.0;

    struct SyncCheck {
        int turns = 0;
        double intervals = 0.0;
    };

    bool shouldStop() const;
    static void notifyExiting();
    void runStep(bool drawn);
    void runTimedTurn();
    // Delivers the input due before the turn's step numbered `step` (from 1) of `steps`.
    void deliverInputBefore(int step, int steps);
    // A turn while the stage rests: its events, due timers and finished work, and a drawn step only
    // where an event may have changed the picture.
    void runRestingTurn();
    void waitForNextFrame();
    void waitForNextStep();
    void waitAtRest();
    // Notes whether the turn that started at `turnStart` was shown in step with the display.
    void noteShown(double turnStart, bool shown);
    // Notes the time between two turns shown in step with the display, and turns the sync off when
    // the last turns came much faster than the display refreshes.
    void checkSync(double interval);

    std::shared_ptr<Stage> mStage;
    std::shared_ptr<Clock> mRealTime;
    std::shared_ptr<ManualClock> mGameTime;
    bool mQuit = false;
    bool mPaced = false;
    double mFirstFrameTime = 0.0;
    std::int64_t mFramesPaced = 0;
    FrameSteps mSteps;
    bool mDisplayPaced = false;
    double mLastPacedTurnStart = 0.0;
    SyncCheck mSyncCheck;
    bool mRested = false;
    double mRestTurnStart = 0.0;
};

}  // namespace platform
