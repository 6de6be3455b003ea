#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Decides how many fixed steps of 1/60 s the game runs before each drawn frame, so that it keeps
// real-time speed whatever the rate at which frames are drawn:
// - the real time since the previous frame runs as whole steps on a grid of 1/60 s, at most
//   MAX_STEPS_PER_FRAME per frame: down to 12 drawn frames a second the game keeps its speed;
//   below that the excess is dropped and the game slows rather than jump;
// - a stall (a gap longer than the catch-up limit and than STALL_FACTOR typical gaps, or longer
//   than STALL_MILLISECONDS: a suspended process, a debugger, a dragged window) runs one step and
//   starts the count again from there, with no burst of catch-up;
// - while the display paces the frames and its refresh, measured over the last frames, is within
//   SNAP_TOLERANCE of 60 Hz, each refresh passed runs exactly one step, so that a display at 59.94
//   or 60.05 Hz shows no step twice and skips none.
// The first frame runs one step. Times are handed in (milliseconds of real time), so the class
// reads no clock.
class FrameSteps {
public:
    static constexpr double STEP_RATE = 60.0;
    static constexpr double STEP_MILLISECONDS = 1000.0 / STEP_RATE;
    static constexpr int MAX_STEPS_PER_FRAME = 5;
    static constexpr double SNAP_TOLERANCE = 0.01;
    static constexpr double STALL_FACTOR = 4.0;
    static constexpr double STALL_MILLISECONDS = 1000.0;

    // The steps to run before drawing the frame that starts at `now`. `displayPaced`: the frame
    // came when the display's refresh let it (the previous one waited for it).
    int stepsFor(double now, bool displayPaced);
    // When the step numbered `step` (from 1) of the frame stepsFor() last counted falls due, on the
    // same clock: input that arrived by then is delivered before it.
    double stepTime(int step) const noexcept;
    // When the next step falls due: the time to wait for when the display does not pace frames.
    double nextStepDue() const noexcept;
    // The next frame starts the count again, as after a stall.
    void restart() noexcept { mStarted = false; }

private:
    static constexpr std::size_t RECENT_GAPS = 15;

    int restartAt(double now);
    int stepsOnGrid(double now);
    void remember(double gap, bool displayPaced);
    double typicalGap() const;
    bool snapsToRefresh(double refresh) const;

    bool mStarted = false;
    double mLastFrame = 0.0;
    // The grid: the step due next is mGridStart + mStepsSinceGridStart steps.
    double mGridStart = 0.0;
    std::int64_t mStepsSinceGridStart = 0;
    std::array<double, RECENT_GAPS> mGaps{};
    std::size_t mGapCount = 0;
    std::size_t mNextGap = 0;
    // Frames in a row paced by the display.
    std::size_t mPacedInARow = 0;
    // When the last frame's first step fell due, and the time between its steps.
    double mFirstStepTime = 0.0;
    double mStepSpacing = STEP_MILLISECONDS;
};

}  // namespace platform
