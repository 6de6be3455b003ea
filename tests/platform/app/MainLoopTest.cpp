#include "platform/app/MainLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/util/Error.h"
#include "support/TraceCapture.h"

namespace {

using platform::MainLoop;

TEST(MainLoopTest, RunsQueuedTasksInOrderAndLeavesNewOnesForTheNextTurn) {
    MainLoop::runPending();
    std::vector<int> ran;
    MainLoop::post([&] {
        ran.push_back(1);
        MainLoop::post([&] { ran.push_back(3); });
    });
    MainLoop::post([&] { ran.push_back(2); });
    EXPECT_EQ(MainLoop::runPending(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(MainLoop::hasPending());
    MainLoop::runPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(MainLoop::hasPending());
}

TEST(MainLoopTest, AnEscapingErrorIsTracedAndTheTurnGoesOn) {
    testsupport::TraceCapture trace;
    bool after = false;
    MainLoop::post([] { throw platform::RangeError("out of range"); });
    MainLoop::post([] { throw std::runtime_error("plain"); });
    MainLoop::post([&] { after = true; });
    MainLoop::runPending();
    EXPECT_TRUE(after);
    EXPECT_TRUE(trace.contains("RangeError: out of range"));
    EXPECT_TRUE(trace.contains("Error: plain"));
}

}  // namespace
