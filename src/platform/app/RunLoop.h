#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class Stage;

// The main loop of the application. One turn: the native stage's input and window events, the
// timers due now (TimerQueue), the work finished since the last turn (MainLoop), then
// "enterFrame" on the native stage, where the engine advances and renders, and finally the stage
// shows what changed. Turns follow one another at the frame rate on the installed Clock: a real
// clock sleeps between them, a manual clock is stepped by exactly 1/60 s per turn (headless runs).
// An error escaping any handler is traced and the loop goes on. Main thread only.
class RunLoop {
public:
    static constexpr double FRAME_RATE = 60.0;

    // `stage` may be null: the loop then runs only timers and finished work.
    explicit RunLoop(std::shared_ptr<Stage> stage);

    void runTurn();
    // Runs turns at the frame rate until quit() is called or the stage's window is closed, then
    // has the application raise "exiting". From then on TerminationSignals only note signals.
    void run();
    // Runs `count` turns at the frame rate (fewer when quit() is called or the window is closed in
    // between, and then the application raises "exiting").
    void runFrames(int count);
    // Ends run() / runFrames() after the current turn.
    void quit() noexcept { mQuit = true; }

    const std::shared_ptr<Stage>& stage() const noexcept { return mStage; }

private:
    bool shouldStop() const;
    static void notifyExiting();
    void waitForNextFrame();

    std::shared_ptr<Stage> mStage;
    bool mQuit = false;
    bool mPaced = false;
    double mFirstFrameTime = 0.0;
    std::int64_t mFramesPaced = 0;
};

}  // namespace platform
