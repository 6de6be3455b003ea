#include "platform/app/WorkerThreads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ThreadStates.h"
#include "platform/app/MainLoop.h"

namespace {

using platform::MainLoop;
using platform::WorkerThreads;

TEST(WorkerThreads, WaitForJobsReturnsOnceEveryJobRanAndLeavesTheHandBacksToTheNextTurn) {
    // More jobs than threads, held at their start until the wait has begun, so that every job is
    // running or still queued as it begins: the gate opens once the main thread, every job
    // submitted, is seen asleep, which it falls only into the wait.
    constexpr int JOBS = 12;
    std::atomic<int> ran{0};
    std::atomic<bool> open{false};
    std::atomic<bool> submitted{false};
    std::atomic<bool> sawItWait{false};
    std::vector<int> handedBack;
    const pid_t mainThread = ::gettid();
    std::thread opener([&] {
        submitted.wait(false);
        sawItWait = apptest::awaitAsleep(mainThread);
        open = true;
        open.notify_all();
    });
    for (int job = 0; job < JOBS; ++job) {
        WorkerThreads::submit([&ran, &open, &handedBack, job]() -> MainLoop::Task {
            open.wait(false);
            ++ran;
            return [&handedBack, job] { handedBack.push_back(job); };
        });
    }
    submitted = true;
    submitted.notify_one();
    WorkerThreads::waitForJobs();
    opener.join();
    EXPECT_TRUE(sawItWait) << "the main thread could not be looked at: the jobs may have run before the wait";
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
