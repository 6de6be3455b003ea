/*
 * Checks how FrameSteps turns the time of each drawn frame into a number of fixed game steps.
 * stepsFor gives the steps due by that time, with the time in milliseconds and a flag for frames
 * paced by the display. nextStepDue gives when the next step falls due, and restart makes the next
 * call count as a first frame. The helpers feed it frames at a steady rate and sum the steps after
 * a warm-up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/FrameSteps.h"

namespace {

using platform::FrameSteps;

// The steps of each frame drawn at `framesPerSecond` over `seconds` of real time, from 0.
std::vector<int> stepsOfFramesAt(double framesPerSecond, double seconds, bool displayPaced) {
    FrameSteps steps;
    std::vector<int> perFrame;
    // The frame count is cut to whole frames: 59.94 frames a second over 61 s gives 3656 frames.
    const auto frames = static_cast<int>(seconds * framesPerSecond);
    for (int frame = 0; frame < frames; ++frame) {
        // Frame n is drawn at n times the frame interval, so the first frame is at 0 ms.
        perFrame.push_back(steps.stepsFor(frame * 1000.0 / framesPerSecond, displayPaced));
    }
    return perFrame;
}

int sumOf(const std::vector<int>& steps, std::size_t from = 0) {
    int sum = 0;
    for (std::size_t frame = from; frame < steps.size(); ++frame) sum += steps[frame];
    return sum;
}

struct FrameRateCase {
    double framesPerSecond;
    bool displayPaced;
    double stepsPerSecond;
};

TEST(FrameStepsTest, RealTimeRunsSixtyStepsASecondDownToTwelveFramesThenAtMostFivePerFrame) {
    // From 12 frames a second up, the rate is always 60 steps a second. Below 12 the cap on steps
    // per frame sets it: 10 frames give 50, 8 give 40 and 2 give 10, five a frame. A display-paced
    // refresh close to 60 Hz, such as 59.94 or 60.05, runs the steps at the display's own rate.
    // The same rates without pacing, and 50 Hz with pacing, still run 60.
    const FrameRateCase cases[] = {
        {144, true, 60},    {144, false, 60},      {75, true, 60},        {60, true, 60},  {60, false, 60},
        {50, true, 60},     {30, false, 60},       {12, false, 60},       {60.05, false, 60}, {59.94, false, 60},
        {59.94, true, 59.94}, {60.05, true, 60.05}, {10, false, 50},       {8, false, 40},  {2, false, 10},
    };
    for (const FrameRateCase& rate : cases) {
        const std::vector<int> steps = stepsOfFramesAt(rate.framesPerSecond, 61, rate.displayPaced);
        // The first second settles the measured refresh; the minute after it is counted.
        const auto warmUp = static_cast<std::size_t>(rate.framesPerSecond);
        EXPECT_NEAR(sumOf(steps, warmUp) / 60.0, rate.stepsPerSecond, 0.05)
            << rate.framesPerSecond << " frames a second, paced by the display: " << rate.displayPaced;
        // The cap is checked on every frame, the warm-up included.
        for (const int frameSteps : steps) ASSERT_LE(frameSteps, FrameSteps::MAX_STEPS_PER_FRAME);
    }
}

TEST(FrameStepsTest, ADisplayWithinOnePercentOfSixtyHertzShowsEveryStepOnceOverAMinute) {
    for (const double refresh : {59.94, 60.0, 60.05, 59.5, 60.5}) {
        const std::vector<int> steps = stepsOfFramesAt(refresh, 61, true);
        int doubled = 0;
        int missed = 0;
        // After the warm-up, every frame of a display within one percent of 60 Hz runs exactly one
        // step, so none is shown twice and none is dropped.
        for (std::size_t frame = static_cast<std::size_t>(refresh); frame < steps.size(); ++frame) {
            doubled += steps[frame] > 1;
            missed += steps[frame] == 0;
        }
        EXPECT_EQ(doubled, 0) << refresh << " Hz";
        EXPECT_EQ(missed, 0) << refresh << " Hz";
    }
}

TEST(FrameStepsTest, AStallRunsOneStepAndTheCountStartsAgainWithNoBurst) {
    for (const bool displayPaced : {true, false}) {
        for (const double stall : {100.0, 250.0, 1000.0, 2500.0, 10000.0}) {
            FrameSteps steps;
            double now = 0;
            // Two seconds at 60 frames a second bring the count to a steady state before the
            // stall.
            for (int frame = 0; frame < 120; ++frame, now += 1000.0 / 60) steps.stepsFor(now, displayPaced);
            now += stall;
            // However long the stall, the frame after it runs one step instead of catching up.
            EXPECT_EQ(steps.stepsFor(now, displayPaced), 1) << "after a stall of " << stall << " ms";
            int after = 0;
            // One second of 60 Hz frames after the stall runs exactly 60 steps, so the count
            // restarted from the frame after the stall.
            for (int frame = 0; frame < 60; ++frame) after += steps.stepsFor(now += 1000.0 / 60, displayPaced);
            EXPECT_EQ(after, 60) << "a second after a stall of " << stall << " ms";
        }
    }
}

TEST(FrameStepsTest, TheFirstFrameAndTheFrameAfterARestartRunOneStepAndTheTimerWaitsForTheNextStep) {
    FrameSteps steps;
    // The first frame runs one step and sets the next due time to 500 plus one step, 516.7 ms.
    EXPECT_EQ(steps.stepsFor(500, false), 1);
    EXPECT_DOUBLE_EQ(steps.nextStepDue(), 500 + FrameSteps::STEP_MILLISECONDS);
    EXPECT_EQ(steps.stepsFor(540, false), 2) << "steps due at 516.7 and 533.3";
    // Two steps ran by 540 ms, so the next is due at 500 plus three steps, 550 ms.
    EXPECT_DOUBLE_EQ(steps.nextStepDue(), 500 + 3 * FrameSteps::STEP_MILLISECONDS);
    steps.restart();
    // After restart the time already counted is dropped, and the frame at 600 ms counts as a first
    // frame again.
    EXPECT_EQ(steps.stepsFor(600, false), 1);
    EXPECT_DOUBLE_EQ(steps.nextStepDue(), 600 + FrameSteps::STEP_MILLISECONDS);
}

}  // namespace
