#include "platform/app/MainLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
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

// A wait for work posted from other threads ends when its time is up, whatever the main thread
// posted, and, asked for half a minute, at once when another thread posts work meanwhile (well
// before the time is up).
TEST(MainLoopTest, AWaitForWorkEndsAtWorkPostedFromAnotherThread) {
    MainLoop::runPending();
    MainLoop::post([] {});
    EXPECT_FALSE(MainLoop::waitForPosted(1.0)) << "the main thread's own work ended the wait";
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MainLoop::postFromAnyThread([] {});
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(MainLoop::waitForPosted(30000.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the wait ran out its time";
    poster.join();
    EXPECT_EQ(MainLoop::runPending(), 2u);
}

}  // namespace
