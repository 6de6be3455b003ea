// Runs of the play screen through the headless run harness, on the shipped asset pack with the
// default speed factor 120: spawn, movement and pass timing, hits and the end, modes, arrows,
// pending power-ups, second-timed effects, determinism and long random runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "game/headless/HeadlessScript.h"
#include "game/headless/RecordingGameServices.h"
#include "game/play/BallDM.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "game/play/PlayRunSupport.h"
#include "game/play/PlayVO.h"

namespace {

using game::HeadlessRun;
using game::HeadlessScript;
using playtest::frameOf;
using playtest::linesWith;
using Kind = game::HeadlessScript::Kind;

std::vector<int> framesOf(const std::vector<std::string>& lines) {
    // Each trace line is reduced to its frame number.
    std::vector<int> frames;
    for (const std::string& line : lines) frames.push_back(frameOf(line));
    return frames;
}

HeadlessRun::Options immune() {
    HeadlessRun::Options options;
    // Runs that must not end on a hit use these options. The hit tests use the defaults, which do
    // reach a hit.
    options.immuneToScore = 100000;
    return options;
}

// A script pressing and releasing the arrows at random, the same for the same seed.
HeadlessScript randomPresses(unsigned seed, int frames) {
    std::mt19937 random(seed);
    HeadlessScript script;
    // Tracks each arrow, so every press of an arrow is followed by its release before it is
    // pressed again.
    bool held[2] = {false, false};
    // Events come 1 to 40 frames apart. Because the mt19937 seed is fixed, the same seed always
    // gives the same script.
    for (int frame = 1; frame <= frames; frame += 1 + static_cast<int>(random() % 40)) {
        const int arrow = static_cast<int>(random() % 2);
        script.add(frame, held[arrow] ? Kind::Release : Kind::Press, arrow == 0 ? "up" : "down");
        held[arrow] = !held[arrow];
    }
    // The stop comes one frame after the last frame, so all the requested frames are played.
    script.add(frames + 1, Kind::Stop);
    return script;
}

TEST(HeadlessRunTiming, SpawnsPassesAndGroupsFollowThePaceOfTheParts) {
    auto run = playtest::makeRun(immune());
    const auto result = run->run(HeadlessScript().add(1812, Kind::Stop));
    ASSERT_FALSE(result.failure) << *result.failure;
    std::vector<int> expected;
    // These are part 0's ten obstacles, 88 frames apart: 101, 189, up to 893.
    for (int frame = 101; frame <= 893; frame += 88) expected.push_back(frame);
    // 893 + 88 + 90 = 1071.
    expected.push_back(1071);  // pace + 90 after the final obstacle of part 0
    expected.push_back(1144);  // pace 73 of group 1
    const std::vector<int> spawns = framesOf(linesWith(result.lines, "spawn"));
    ASSERT_GE(spawns.size(), expected.size());
    EXPECT_EQ(std::vector(spawns.begin(), spawns.begin() + static_cast<long>(expected.size())), expected);
    // The first obstacle starts at x 485 and y 293 with no power-up.
    EXPECT_EQ(linesWith(result.lines, "spawn").front(), "frame 101 spawn x 485 y 293 powerup 0");
    // The first pass comes at frame 205: 485 minus 4 per frame over 104 frames.
    EXPECT_EQ(framesOf(linesWith(result.lines, "pass")).front(), 205);
    EXPECT_EQ(linesWith(result.lines, "group").front(), "frame 997 group 1");
    EXPECT_EQ(linesWith(result.lines, "checkpoint"), std::vector<std::string>{"frame 1811 checkpoint 20"});
}

TEST(HeadlessRunTiming, ObstaclesStepByTheTruncatedSpeedAndLeaveBelowMinus90) {
    auto run = playtest::makeRun(immune());
    ASSERT_TRUE(run->advance(101));
    const std::shared_ptr<game::BlockDM> first = run->view()->rBlockArr.front();
    int x = first->siteX();
    // x is checked right after the spawn frame.
    EXPECT_EQ(x, 485);
    while (std::find(run->view()->rBlockArr.begin(), run->view()->rBlockArr.end(), first) !=
           run->view()->rBlockArr.end()) {
        ASSERT_TRUE(run->advance(1));
        const bool running = std::find(run->view()->rBlockArr.begin(), run->view()->rBlockArr.end(), first) !=
                             run->view()->rBlockArr.end();
        // The test expects steps of 4 while x is at least 4 and 3 below that. For example, 485
        // falls to 73 by frame 204.
        const int step = x >= 4 ? 4 : 3;
        if (!running) {
            // An obstacle is removed only once the step would take it below -90, and it is hidden
            // then.
            EXPECT_LT(x - step, -90) << "set aside only below -90";
            EXPECT_FALSE(first->visible());
            break;
        }
        EXPECT_EQ(first->siteX(), x - step) << "from x " << x;
        x = first->siteX();
    }
    // The removed obstacle goes to the back of the pool, ready for reuse.
    EXPECT_EQ(run->view()->blockPool.back(), first);
}

TEST(HeadlessRunHit, TheEndComesNinetyFramesAfterTheHitWithNothingInBetween) {
    auto run = playtest::makeRun();
    // Default options, so the run reaches a hit within the 20000 frames.
    const auto result = run->run(HeadlessScript().add(20000, Kind::Stop));
    ASSERT_FALSE(result.failure) << *result.failure;
    const auto hits = linesWith(result.lines, "hit");
    ASSERT_EQ(hits.size(), 1u);
    const int hit = frameOf(hits.front());
    const auto ends = linesWith(result.lines, "end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(frameOf(ends.front()), hit + 90);
    for (const std::string& line : result.lines) {
        // Any line after the hit frame other than the end line is a failure.
        if (frameOf(line) > hit && line != ends.front()) ADD_FAILURE() << "after the hit: " << line;
    }
    // The hit sound is played exactly once.
    EXPECT_EQ(std::count(run->services().calls.begin(), run->services().calls.end(), "playHit"), 1);
}

TEST(HeadlessRunHit, AnObstaclePassedInTheFrameOfTheHitStillScores) {
    auto run = playtest::makeRun();
    // At frame 204 the first obstacle still ahead of the character is at x 73.
    ASSERT_TRUE(run->advance(204));
    const std::shared_ptr<game::BlockDM> first = run->view()->notPassArr.front();
    ASSERT_EQ(first->siteX(), 73);
    // Closing the upper gap at y 300 puts the obstacle across the reset character's y for the next
    // frame.
    first->setEmptyHeightUP(0);
    first->setSiteY(300);
    const auto result = run->run(HeadlessScript().add(2, Kind::Stop));
    std::vector<std::string> lastFrame;
    std::copy_if(result.lines.begin(), result.lines.end(), std::back_inserter(lastFrame),
                 [](const std::string& line) { return frameOf(line) == 205; });
    // In frame 205 the pass is traced before the hit, so the pass still counts.
    EXPECT_EQ(lastFrame, (std::vector<std::string>{"frame 205 pass score 1", "frame 205 hit"}));
}

TEST(HeadlessRunHit, AHitEffectThatCannotBeMadeLeavesTheHitAsItIs) {
    std::vector<std::string> lines[2];
    for (auto& each : lines) {
        auto run = playtest::makeRun();
        // Only the second run gets the hit effect with the unsupported blend.
        if (&each == &lines[1]) playtest::addEffectWithUnsupportedBlend("hit", "hit");
        ASSERT_FALSE(run->run(HeadlessScript().add(20000, Kind::Stop)).failure);
        ASSERT_TRUE(run->advance(300)) << "past the end, where the game shows its end panel";
        each = run->lines();
    }
    ASSERT_EQ(linesWith(lines[0], "hit").size(), 1u);
    EXPECT_EQ(lines[1], lines[0]) << "the screen pauses at the flash's middle: nothing moves after the end";
}

TEST(HeadlessRunModes, IdleStopAndPauseMoveAndSpawnNothing) {
    HeadlessRun::Options options = immune();
    // With startPlaying false the view starts in idle, and nothing spawns or traces for 300
    // frames.
    options.startPlaying = false;
    auto run = playtest::makeRun(options);
    ASSERT_TRUE(run->advance(300));
    EXPECT_EQ(run->view()->modeLabel(), "idle");
    EXPECT_TRUE(run->lines().empty());
    EXPECT_TRUE(run->view()->rBlockArr.empty());
    run->view()->setModePlay();
    ASSERT_TRUE(run->advance(150));
    // 150 frames of play give exactly one obstacle, since the first spawn comes at frame 101.
    ASSERT_EQ(run->view()->rBlockArr.size(), 1u);
    run->view()->setModePause();
    EXPECT_FALSE(run->view()->character()->visible());
    const int x = run->view()->rBlockArr.front()->siteX();
    const std::size_t traced = run->lines().size();
    // In pause the obstacle's x and the trace stay frozen for 300 frames.
    ASSERT_TRUE(run->advance(300));
    EXPECT_EQ(run->view()->rBlockArr.front()->siteX(), x);
    EXPECT_EQ(run->lines().size(), traced);
    run->view()->setModePlay();
    EXPECT_EQ(run->view()->modeLabel(), "pause") << "play is not reached from pause";
}

TEST(HeadlessRunArrows, APressInIdleStartsTheRunAndMovesInThatFrame) {
    HeadlessRun::Options options = immune();
    options.startPlaying = false;
    auto run = playtest::makeRun(options);
    const auto result = run->run(HeadlessScript().add(10, Kind::Press, "up").add(11, Kind::Stop));
    ASSERT_FALSE(result.failure) << *result.failure;
    EXPECT_EQ(run->view()->modeLabel(), "play");
    // The press both starts play and moves the character 9 up from 300 in the same frame.
    EXPECT_EQ(run->view()->character()->siteY(), 291);
    EXPECT_EQ(run->view()->touchState, 1);
    EXPECT_NE(std::find(run->services().calls.begin(), run->services().calls.end(), "playSlide"),
              run->services().calls.end());
}

TEST(HeadlessRunArrows, ReleasingEitherArrowEndsTheHoldAndATapPressesOnce) {
    auto run = playtest::makeRun(immune());
    HeadlessScript script;
    // Up is pressed at frame 1 and down at frame 3, then up is released at frame 5.
    script.add(1, Kind::Press, "up").add(3, Kind::Press, "down").add(5, Kind::Release, "up").add(6, Kind::Stop);
    ASSERT_FALSE(run->run(script).failure);
    EXPECT_EQ(run->view()->touchState, 0) << "the down arrow is still held";
    // After releasing down, 60 frames give the hold's easing time to end before the tap.
    ASSERT_FALSE(run->run(HeadlessScript().add(1, Kind::Release, "down").add(60, Kind::Stop)).failure);
    const double y = run->view()->character()->siteY();
    ASSERT_FALSE(run->run(HeadlessScript().add(1, Kind::Tap, "touch_arrow_down").add(20, Kind::Stop)).failure);
    EXPECT_EQ(run->view()->touchState, 0);
    // 17 is the whole sequence 9 + 5 + 2 + 1.
    EXPECT_EQ(run->view()->character()->siteY(), y + 17) << "a tap moves 17 points in all";
}

TEST(HeadlessRunPowerups, AnObstacleSpawnedWhileAnUpIsPendingSitsALaneLowerAndGlidesUp) {
    // The start part is read while makeRun resets the run and is put back to -1 straight after.
    config::ConstantsGame::TEST_START_PART = 3;
    auto run = playtest::makeRun(immune());
    config::ConstantsGame::TEST_START_PART = -1;
    std::shared_ptr<game::BlockDM> pending;
    int spawnY = 0;
    for (int frame = 0; frame < 20000 && !pending; ++frame) {
        const std::size_t before = run->view()->notPassArr.size();
        ASSERT_TRUE(run->advance(1));
        const auto& ahead = run->view()->notPassArr;
        // Frames without a new obstacle, or with only one obstacle, are skipped, since an up must
        // lie ahead of the newcomer.
        if (ahead.size() <= before || ahead.size() < 2) continue;
        // end() - 1 leaves out the newcomer itself.
        const bool upAhead = std::any_of(ahead.begin(), ahead.end() - 1,
                                         [](const auto& block) { return block->powerup() == game::BlockDM::UP; });
        if (upAhead) {
            pending = ahead.back();
            spawnY = pending->siteY();
        }
    }
    ASSERT_TRUE(pending) << "no obstacle came while an up power-up was pending";
    EXPECT_GE(run->view()->modelGenPosi, 1);
    int frames = 0;
    while (pending->remainingGlide() == 0 && frames++ < 400) ASSERT_TRUE(run->advance(1));
    ASSERT_NE(pending->remainingGlide(), 0) << "the up power-up was taken";
    std::vector<int> glide;
    for (int frame = 0; frame < 15; ++frame) {
        ASSERT_TRUE(run->advance(1));
        glide.push_back(pending->siteY());
    }
    // The glide is 70 at 5 per frame: spawnY - 5 on the first frame and spawnY - 70 on the 14th,
    // where it stays.
    EXPECT_EQ(glide[13], spawnY - 70);
    EXPECT_EQ(glide[14], spawnY - 70);
    EXPECT_EQ(glide[0], spawnY - 5);
}

TEST(HeadlessRunTimers, SecondTimedStepsLandWithinAFrameOfTheirTime) {
    auto run = playtest::makeRun(immune());
    ASSERT_TRUE(run->advance(10));
    int middle = 0;
    int end = 0;
    int grown = 0;
    int frames = 0;
    // The two callbacks record the frame count at the flash's middle and at its end.
    run->view()->showFlash([&middle, &frames] { middle = frames; }, [&end, &frames] { end = frames; });
    run->view()->showCheckPoint();
    const auto& tip = run->view()->checkPointTip();
    // Frames are counted until the checkpoint tip leaves the display, at most 400.
    while (tip->parent() && frames < 400) {
        ++frames;
        ASSERT_TRUE(run->advance(1));
        // The growth ends on the frame before the hold first fades the tip (its scale may read 1
        // a frame before its end, as the easing flattens out there).
        if (grown == 0 && tip->alpha() < 1.0) grown = frames - 1;
    }
    // Each step takes ceil(60 T) or one more frame: 0.08 s, then 0.2 s; 0.4 s, then 2 s.
    EXPECT_GE(middle, 5);
    // 60 × 0.08 = 4.8, which rounds up to 5.
    EXPECT_LE(middle, 6);
    EXPECT_GE(end - middle, 12);
    // 60 × 0.2 = 12.
    EXPECT_LE(end - middle, 13);
    EXPECT_GE(grown, 24);
    // 60 × 0.4 = 24.
    EXPECT_LE(grown, 25);
    EXPECT_GE(frames - grown, 120);
    // 60 × 2 = 120.
    EXPECT_LE(frames - grown, 121);
    // By the end the flash has been taken off the display.
    EXPECT_EQ(run->view()->flash()->parent(), nullptr);
}

TEST(HeadlessRunDeterminism, TwoRunsWithTheSameSeedTraceTheSameLines) {
    std::vector<std::string> lines[2];
    for (auto& each : lines) {
        // The second run follows a run that ended in a high tier, which the run state keeps.
        if (&each == &lines[1]) game::PlayVO::getInstance()->grownVO.emplace(345, 300);
        HeadlessRun::Options options;
        // Both runs use seed 77 and the same press script, which comes from seed 5.
        options.seed = 77;
        auto run = playtest::makeRun(options);
        const auto result = run->run(randomPresses(5, 3000));
        ASSERT_FALSE(result.failure) << *result.failure;
        each = result.lines;
    }
    // The spawns are non-empty, so the comparison below is not between two empty traces.
    EXPECT_FALSE(linesWith(lines[0], "spawn").empty());
    EXPECT_EQ(lines[0], lines[1]);
}

TEST(HeadlessRunInvariants, ALongRunWithRandomPressesKeepsEveryInvariant) {
    auto run = playtest::makeRun(immune());
    // Presses come from seed 11 over 20000 frames. A failure would report the first broken harness
    // check.
    const auto result = run->run(randomPresses(11, 20000));
    EXPECT_FALSE(result.failure) << *result.failure;
    // The run is not cut short: all 20000 frames are played.
    EXPECT_EQ(result.frames, 20000);
    EXPECT_GT(linesWith(result.lines, "pass").size(), 150u);
}

}  // namespace
