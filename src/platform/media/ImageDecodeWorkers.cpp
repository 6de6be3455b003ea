#include "platform/media/ImageDecodeWorkers.h"

#include <SDL_image.h>
#include <SDL_thread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/media/ImageDecoder.h"

namespace platform {

namespace {

constexpr unsigned MAX_THREADS = 4;

struct Job {
    std::uint64_t id;
    std::vector<std::uint8_t> bytes;
};

struct Outcome {
    std::uint64_t id;
    std::shared_ptr<BitmapData> picture;
    std::string failure;
};

Outcome decodeJob(Job& job) {
    Outcome outcome{job.id, nullptr, {}};
    try {
        outcome.picture = ImageDecoder::decode(job.bytes);
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
    return outcome;
}

// The threads and the two hand-over queues between them and the main thread.
class Pool {
public:
    Pool() {
        // The image library initialises its codecs lazily and without a lock: do it here, once.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        const unsigned hardware = std::max(std::thread::hardware_concurrency(), 2u);
        const unsigned count = std::clamp(hardware - 1, 1u, MAX_THREADS);
        // SDL keeps its error text per thread and frees it only for its own threads: a worker frees
        // it on the way out.
        for (unsigned i = 0; i < count; ++i) {
            mThreads.emplace_back([this] {
                work();
                SDL_TLSCleanup();
            });
        }
    }

    ~Pool() {
        {
            const std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        for (std::thread& thread : mThreads) thread.join();
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void submit(Job job) {
        {
            const std::lock_guard lock(mMutex);
            mJobs.push_back(std::move(job));
        }
        mWake.notify_one();
    }

    std::vector<Outcome> takeFinished() {
        const std::lock_guard lock(mMutex);
        return std::exchange(mFinished, {});
    }

    unsigned threadCount() const noexcept { return static_cast<unsigned>(mThreads.size()); }

private:
    void work() {
        std::unique_lock lock(mMutex);
        while (true) {
            mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            if (mStopping) return;
            Job job = std::move(mJobs.front());
            mJobs.pop_front();
            lock.unlock();
            Outcome outcome = decodeJob(job);
            lock.lock();
            mFinished.push_back(std::move(outcome));
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mJobs;
    std::vector<Outcome> mFinished;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

// Main-thread state: the callbacks of the pictures not handed back yet.
std::unordered_map<std::uint64_t, ImageDecodeWorkers::Done>& waiting() {
    static std::unordered_map<std::uint64_t, ImageDecodeWorkers::Done> callbacks;
    return callbacks;
}

std::uint64_t nextId = 1;
bool deliveryPosted = false;

void deliverFinished();

void postDelivery() {
    if (deliveryPosted) return;
    deliveryPosted = true;
    MainLoop::post(deliverFinished);
}

// Runs once per turn of the main loop while pictures are being decoded.
void deliverFinished() {
    deliveryPosted = false;
    for (Outcome& outcome : pool().takeFinished()) {
        const auto found = waiting().find(outcome.id);
        if (found == waiting().end()) continue;
        const ImageDecodeWorkers::Done done = std::move(found->second);
        waiting().erase(found);
        UncaughtErrors::run([&] { done(std::move(outcome.picture), std::move(outcome.failure)); });
    }
    if (!waiting().empty()) postDelivery();
}

}  // namespace

void ImageDecodeWorkers::decode(std::vector<std::uint8_t> bytes, Done done) {
    const std::uint64_t id = nextId++;
    waiting().emplace(id, std::move(done));
    pool().submit(Job{id, std::move(bytes)});
    postDelivery();
}

unsigned ImageDecodeWorkers::threadCount() {
    return pool().threadCount();
}

}  // namespace platform
