/*
 * Tests the static GameClock on the stage of a headless engine stepped in frames of 1/60 s.
 * Watched values are traced every seventh frame, listenOne keeps only the first watch, and keyed
 * updates run each frame in the order their keys were first added. SetUp attaches the clock and
 * TearDown resets it, so watches and updates never carry into the next test. Game event types are
 * also checked to dispatch and compare as their names.
 */
#include "game/app/GameClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Stage.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/GameEvent.h"
#include "support/HeadlessEngine.h"
#include "support/TraceCapture.h"

namespace {

using game::GameClock;

// The stage of a headless engine with the clock attached, stepped frame by frame.
class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override { GameClock::init(*stage); }
    void TearDown() override { GameClock::resetForTesting(); }
    void frames(int count) {
        for (int frame = 0; frame < count; ++frame) stage->advanceTime(1.0 / 60.0);
    }

    testsupport::HeadlessEngine rig;
    std::shared_ptr<vovuvuzo::Stage> stage = rig.engine().stage();
};

struct Position {
    double x = 3;
    double y = 4;
};

// Each lambda holds its own copy of the shared pointer, so the Position stays alive and its
// current fields are read at trace time.
std::vector<GameClock::WatchedValue> positionOf(const std::shared_ptr<Position>& target) {
    return {{"x", [target] { return target->x; }}, {"y", [target] { return target->y; }}};
}

TEST_F(GameClockTest, WatchedValuesAreTracedEverySeventhFrame) {
    const testsupport::TraceCapture traces;
    const auto position = std::make_shared<Position>();
    // A second init on the same stage; the single line expected at frame 7 shows the tracing is
    // not doubled.
    GameClock::init(*stage);
    GameClock::listen(positionOf(position));
    frames(6);
    EXPECT_TRUE(traces.lines().empty());
    frames(1);
    // One trace line per watch, each value followed by a comma: 3 and 4 from the Position
    // defaults.
    EXPECT_EQ(traces.lines(), std::vector<std::string>{"- 3,4,"}) << "frame 7";
    position->x = 2.5;
    frames(6);
    // Frames 8 to 13 add no line.
    EXPECT_EQ(traces.lines().size(), 1u);
    frames(1);
    // Frame 14 is the next multiple of 7, and it shows the live x of 2.5.
    EXPECT_EQ(traces.lines().back(), "- 2.5,4,") << "frame 14";
}

TEST_F(GameClockTest, ListenOneRegistersOnlyTheFirstWatch) {
    const testsupport::TraceCapture traces;
    GameClock::listenOne(positionOf(std::make_shared<Position>()));
    // Ignored because a watch is already registered, so 9 never appears.
    GameClock::listenOne({{"z", [] { return 9.0; }}});
    frames(7);
    EXPECT_EQ(traces.lines(), std::vector<std::string>{"- 3,4,"});
}

TEST_F(GameClockTest, UpdatesRunEveryFrameInTheOrderOfTheirKeys) {
    std::string calls;
    GameClock::addUpdate("b", [&] { calls += "b"; });
    GameClock::addUpdate("a", [&] { calls += "a"; });
    // Replacing "b" keeps its first slot, so "B" still runs before "a" in each frame.
    GameClock::addUpdate("b", [&] { calls += "B"; });
    GameClock::removeUpdate("never added");
    frames(2);
    EXPECT_EQ(calls, "BaBa") << "a replaced update keeps its place";

    GameClock::addUpdate("self", [&] {
        calls += "s";
        // Frame one runs B then s. Frame two runs only B, since "a" was removed before it and
        // "self" removed itself.
        GameClock::removeUpdate("self");
    });
    GameClock::removeUpdate("a");
    calls.clear();
    frames(2);
    EXPECT_EQ(calls, "BsB") << "an update may remove itself";
}

TEST(GameEvent, TypesCompareAsTheirNames) {
    const auto dispatcher = std::make_shared<vovuvuzo::EventDispatcher>();
    int heard = 0;
    // The listener is registered under a plain string and still hears the constant.
    dispatcher->addEventListener("E_GAME_END", vovuvuzo::EventListener::of([&] { ++heard; }));
    dispatcher->dispatchEventWith(game::GameEvent::E_GAME_END);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(game::GameEvent::E_GAME_BACK_TO_TITILE, "E_GAME_BACK_TO_TITILE");
    EXPECT_EQ(game::GameEvent::E_GAME_CHECKPOINT, "E_GAME_CHECKPOINT");
}

}  // namespace
