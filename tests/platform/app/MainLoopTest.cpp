#include "platform/app/MainLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ThreadStates.h"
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

// The wake-ups of the main thread, and those that came before the task they are for was queued
// (the main thread would find nothing to run and wait again).
std::atomic<int> wakeUps{0};
std::atomic<int> earlyWakeUps{0};

void countWakeUp() {
    ++wakeUps;
    if (!MainLoop::hasPending()) ++earlyWakeUps;
}

// Tasks from another thread join the queue as the next turn starts: after those the main thread
// posted by then, even later than they.
TEST(MainLoopTest, APostFromAnotherThreadWakesTheMainThreadAndJoinsTheQueueAsTheNextTurnStarts) {
    MainLoop::runPending();
    wakeUps = 0;
    earlyWakeUps = 0;
    MainLoop::setWakeUp(&countWakeUp);
    std::vector<std::string> ran;
    std::thread([&] {
        MainLoop::postFromAnyThread([&] { ran.push_back("other thread, first"); });
        MainLoop::postFromAnyThread([&] { ran.push_back("other thread, second"); });
    }).join();
    MainLoop::setWakeUp(nullptr);
    MainLoop::post([&] { ran.push_back("main thread"); });
    EXPECT_EQ(wakeUps, 2) << "one wake-up a post";
    EXPECT_EQ(earlyWakeUps, 0);
    EXPECT_TRUE(ran.empty()) << "nothing runs on the posting thread";
    EXPECT_EQ(MainLoop::runPending(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"main thread", "other thread, first", "other thread, second"}));
}

// A wait for work posted from other threads ends when its time is up, whatever the main thread
// posted, and, asked for half a minute, at once when another thread posts work meanwhile (well
// before the time is up): the other thread posts once the main thread is seen asleep, which it
// falls only into the wait (reading the clock and taking a lock nobody holds never sleeps).
TEST(MainLoopTest, AWaitForWorkEndsAtWorkPostedFromAnotherThread) {
    MainLoop::runPending();
    MainLoop::post([] {});
    EXPECT_FALSE(MainLoop::waitForPosted(1.0)) << "the main thread's own work ended the wait";
    const pid_t mainThread = ::gettid();
    std::atomic<bool> sawItWait{false};
    std::thread poster([mainThread, &sawItWait] {
        sawItWait = apptest::awaitAsleep(mainThread);
        MainLoop::postFromAnyThread([] {});
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(MainLoop::waitForPosted(30000.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the wait ran out its time";
    poster.join();
    EXPECT_TRUE(sawItWait) << "the main thread could not be looked at: the post may have come before the wait";
    EXPECT_EQ(MainLoop::runPending(), 2u);
}

}  // namespace
