#include "platform/app/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/app/MainLoop.h"

namespace {

using platform::MainLoop;
using platform::WorkerThreads;

TEST(WorkerThreads, WaitForJobsReturnsOnceEveryJobRanAndLeavesTheHandBacksToTheNextTurn) {
    // More jobs than threads, each slower than a submit, so that some are still queued when the
    // wait begins.
    constexpr int JOBS = 12;
    std::atomic<int> ran{0};
    std::vector<int> handedBack;
    for (int job = 0; job < JOBS; ++job) {
        WorkerThreads::submit([&ran, &handedBack, job]() -> MainLoop::Task {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ran;
            return [&handedBack, job] { handedBack.push_back(job); };
        });
    }
    WorkerThreads::waitForJobs();
    EXPECT_EQ(ran.load(), JOBS) << "the wait returned before every job had run";
    EXPECT_TRUE(handedBack.empty()) << "results came back inside the wait instead of on a turn";

    MainLoop::runPending();
    EXPECT_EQ(handedBack.size(), static_cast<std::size_t>(JOBS)) << "one turn hands back every finished job";
    EXPECT_FALSE(MainLoop::hasPending()) << "nothing is left to deliver once every job came back";
}

TEST(WorkerThreads, WaitForJobsWithNothingSubmittedReturnsAtOnce) {
    MainLoop::runPending();
    WorkerThreads::waitForJobs();
    EXPECT_FALSE(MainLoop::hasPending());
}

}  // namespace
