/*
 * Runs write jobs on one background thread. write() starts the thread on first use, queues a job
 * or merges its bytes into a queued job for the same path, and files the callback under the job's
 * id. The thread pops jobs in order, writes each outside the lock and records its outcome in
 * finished; deliverFinished, on the main thread, matches outcomes to callbacks by id. Shared lives
 * behind a shared_ptr that the thread also holds, while posted delivery tasks hold only a
 * weak_ptr, so a delivery after the worker is gone does nothing. waiting, nextId and
 * deliveryPosted are touched only on the main thread.
 */
#include "platform/fs/FileWriteWorker.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/ThreadName.h"
#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

struct Job {
    std::uint64_t id;
    File file;
    Bytes bytes;
};

struct Outcome {
    std::uint64_t id;
    std::string failure;
};

}  // namespace

// What the thread and the main thread share (under `mutex`), and the main thread's own part: the
// callbacks waiting for their outcomes.
struct FileWriteWorker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::vector<Outcome> finished;
    bool busy = false;
    bool stopping = false;

    std::unordered_map<std::uint64_t, std::vector<Done>> waiting;
    std::uint64_t nextId = 1;
    bool deliveryPosted = false;

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            // Stopping does not drop queued jobs: the loop returns only once stopping is set and
            // the queue is empty.
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // busy covers the job already popped, so finish() cannot return while its write is
            // still running.
            busy = true;
            lock.unlock();
            Outcome outcome{job.id, {}};
            try {
                job.file.writeBytes(job.bytes);
            } catch (const std::exception& error) {
                outcome.failure = error.what();
            }
            lock.lock();
            busy = false;
            finished.push_back(std::move(outcome));
            // Wakes finish() once the queue is empty; busy has already been cleared under the same
            // lock.
            if (jobs.empty()) idle.notify_all();
        }
    }
};

FileWriteWorker::FileWriteWorker() : mShared(std::make_shared<Shared>()) {}

FileWriteWorker::~FileWriteWorker() {
    {
        const std::lock_guard lock(mShared->mutex);
        mShared->stopping = true;
    }
    mShared->wake.notify_all();
    if (mThread.joinable()) mThread.join();
}

void FileWriteWorker::write(const File& file, Bytes bytes, Done done) {
    if (!mThread.joinable()) {
        mThread = std::thread([shared = mShared] {
            ThreadName::set("qm-file-writer");
            shared->work();
        });
    }
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(mShared->mutex);
        for (Job& job : mShared->jobs) {
            // Only jobs not yet started are in the queue, so replacing their bytes is allowed; a
            // job being written has been popped, and a new job is queued behind it.
            if (job.file.nativePath() == file.nativePath()) {
                job.bytes = std::move(bytes);
                id = job.id;
                break;
            }
        }
        if (id == 0) {
            id = mShared->nextId++;
            mShared->jobs.push_back(Job{id, file, std::move(bytes)});
        }
    }
    mShared->wake.notify_one();
    // A merged request adds its callback under the existing id, so every callback of that id gets
    // the single outcome.
    mShared->waiting[id].push_back(std::move(done));
    postDelivery(mShared);
}

void FileWriteWorker::finish() {
    {
        std::unique_lock lock(mShared->mutex);
        mShared->idle.wait(lock, [this] { return mShared->jobs.empty() && !mShared->busy; });
    }
    deliverFinished(mShared);
}

void FileWriteWorker::postDelivery(const std::shared_ptr<Shared>& shared) {
    // At most one delivery task is posted at a time; the task clears the flag before delivering.
    if (shared->deliveryPosted) return;
    shared->deliveryPosted = true;
    MainLoop::post([weak = std::weak_ptr<Shared>(shared)] {
        if (const auto alive = weak.lock()) {
            alive->deliveryPosted = false;
            deliverFinished(alive);
        }
    });
}

// Runs on the main thread, once per turn while writes are outstanding.
void FileWriteWorker::deliverFinished(const std::shared_ptr<Shared>& shared) {
    std::vector<Outcome> finished;
    {
        const std::lock_guard lock(shared->mutex);
        finished = std::exchange(shared->finished, {});
    }
    for (const Outcome& outcome : finished) {
        const auto found = shared->waiting.find(outcome.id);
        if (found == shared->waiting.end()) continue;
        const std::vector<Done> callbacks = std::move(found->second);
        shared->waiting.erase(found);
        // Each callback gets the outcome's failure text, empty when the write succeeded, and runs
        // through UncaughtErrors::run.
        for (const Done& done : callbacks) UncaughtErrors::run([&] { done(outcome.failure); });
    }
    // While callbacks are still waiting, another delivery is posted, so delivery repeats once per
    // main-loop turn until all are handed back.
    if (!shared->waiting.empty()) postDelivery(shared);
}

}  // namespace platform
