/*
 * Runs jobs on a lazily created pool of threads and brings each job's hand-back task to the main
 * loop. Jobs go into a locked queue. A worker takes one, runs it unlocked, and files the returned
 * task in a finished list. On the main thread, submit() counts the job as outstanding and posts
 * one delivery task. That task drains the finished list each turn and reposts itself until no job
 * is outstanding.
 */
#include "platform/app/WorkerThreads.h"

#include <SDL_thread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <string>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/ThreadName.h"
#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

constexpr unsigned MAX_THREADS = 4;

// The threads and the two hand-over queues between them and the main thread.
class Pool {
public:
    Pool() {
        const unsigned hardware = std::max(std::thread::hardware_concurrency(), 2u);
        // Leaves one hardware thread for the main loop and keeps between 1 and 4 workers: 8
        // reported threads give 4, 2 give 1, and a report of 0 is raised to 2 and gives 1.
        const unsigned count = std::clamp(hardware - 1, 1u, MAX_THREADS);
        // SDL keeps its error text per thread and frees it only for its own threads: a worker frees
        // it on the way out.
        for (unsigned i = 0; i < count; ++i) {
            mThreads.emplace_back([this, number = i + 1] {
                ThreadName::set("qm-decoder-" + std::to_string(number));
                work();
                SDL_TLSCleanup();
            });
        }
    }

    ~Pool() {
        {
            const std::lock_guard lock(mMutex);
            // Workers that see the flag return without running the jobs still queued.
            mStopping = true;
        }
        mWake.notify_all();
        for (std::thread& thread : mThreads) thread.join();
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void submit(WorkerThreads::Job job) {
        {
            const std::lock_guard lock(mMutex);
            mJobs.push_back(std::move(job));
        }
        mWake.notify_one();
    }

    std::vector<MainLoop::Task> takeFinished() {
        const std::lock_guard lock(mMutex);
        return std::exchange(mFinished, {});
    }

    void waitUntilIdle() {
        std::unique_lock lock(mMutex);
        mIdle.wait(lock, [this] { return mJobs.empty() && mRunning == 0; });
    }

    unsigned threadCount() const noexcept { return static_cast<unsigned>(mThreads.size()); }

private:
    void work() {
        std::unique_lock lock(mMutex);
        while (true) {
            mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            if (mStopping) return;
            WorkerThreads::Job job = std::move(mJobs.front());
            mJobs.pop_front();
            ++mRunning;
            lock.unlock();
            MainLoop::Task handBack = job();
            // Destroys the job's captures here, on the worker and before the lock is taken back.
            job = nullptr;
            lock.lock();
            mFinished.push_back(std::move(handBack));
            --mRunning;
            // waitUntilIdle() checks for an empty queue and a zero running count under the same
            // lock, so it wakes only after this count drops.
            mIdle.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<WorkerThreads::Job> mJobs;
    std::vector<MainLoop::Task> mFinished;
    unsigned mRunning = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

// Main-thread state: the jobs whose results have not been handed back yet.
std::size_t outstanding = 0;
// Keeps at most one delivery task queued on the main loop at a time.
bool deliveryPosted = false;

void deliverFinished();

void postDelivery() {
    if (deliveryPosted) return;
    deliveryPosted = true;
    MainLoop::post(deliverFinished);
}

// Runs once per turn of the main loop while jobs are under way.
void deliverFinished() {
    deliveryPosted = false;
    for (const MainLoop::Task& handBack : pool().takeFinished()) {
        // Every finished job counts down, an empty hand-back included, so outstanding reaches zero
        // and the reposting stops.
        --outstanding;
        if (handBack) UncaughtErrors::run(handBack);
    }
    if (outstanding > 0) postDelivery();
}

}  // namespace

void WorkerThreads::submit(Job job) {
    ++outstanding;
    pool().submit(std::move(job));
    postDelivery();
}

void WorkerThreads::waitForJobs() {
    // Skipped when nothing is outstanding, so a wait alone never creates the pool and its threads.
    if (outstanding > 0) pool().waitUntilIdle();
}

unsigned WorkerThreads::threadCount() {
    return pool().threadCount();
}

}  // namespace platform
