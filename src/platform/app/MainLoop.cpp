/*
 * Keeps the main-thread queue, used without locks, and a mutex-guarded inbox for other threads
 * whose atomic flag lets runPending skip the lock when nothing was posted. runPending moves the
 * inbox into the main queue, then swaps the whole queue out and runs that batch, so tasks posted
 * meanwhile wait for the next call. The wake-up function is held atomically for posting threads.
 */
#include "platform/app/MainLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

std::deque<MainLoop::Task>& queue() {
    static std::deque<MainLoop::Task> tasks;
    return tasks;
}

// Tasks posted from any thread, moved into the main queue by runPending.
struct Inbox {
    std::mutex mutex;
    // Told each post, for a main thread sleeping until work comes.
    std::condition_variable posted;
    std::deque<MainLoop::Task> tasks;
    std::atomic<bool> filled{false};
};

Inbox& inbox() {
    static Inbox instance;
    return instance;
}

std::atomic<MainLoop::WakeUp> wakeUpFunction{nullptr};

void takeInbox() {
    Inbox& posted = inbox();
    // Acquire pairs with the release in postFromAnyThread, so a true flag means the pushed tasks
    // are visible here.
    if (!posted.filled.load(std::memory_order_acquire)) return;
    const std::lock_guard lock(posted.mutex);
    for (MainLoop::Task& task : posted.tasks) queue().push_back(std::move(task));
    posted.tasks.clear();
    posted.filled.store(false, std::memory_order_release);
}

}  // namespace

void MainLoop::post(Task task) {
    if (task) queue().push_back(std::move(task));
}

void MainLoop::postFromAnyThread(Task task) {
    if (!task) return;
    Inbox& posted = inbox();
    {
        const std::lock_guard lock(posted.mutex);
        posted.tasks.push_back(std::move(task));
        posted.filled.store(true, std::memory_order_release);
    }
    // Notified after the lock is released, so the woken thread need not wait for it.
    posted.posted.notify_all();
    if (const WakeUp wakeUp = wakeUpFunction.load(std::memory_order_acquire)) wakeUp();
}

void MainLoop::setWakeUp(WakeUp wakeUp) noexcept { wakeUpFunction.store(wakeUp, std::memory_order_release); }

std::size_t MainLoop::runPending() {
    takeInbox();
    // An idle turn touches nothing (an empty deque still allocates its bookkeeping).
    if (queue().empty()) return 0;
    std::deque<Task> turn;
    turn.swap(queue());
    for (const Task& task : turn) UncaughtErrors::run(task);
    return turn.size();
}

bool MainLoop::hasPending() noexcept {
    return !queue().empty() || inbox().filled.load(std::memory_order_acquire);
}

bool MainLoop::waitForPosted(double milliseconds) {
    Inbox& posted = inbox();
    std::unique_lock lock(posted.mutex);
    // The predicate checks the inbox itself, so a spurious wake-up with nothing posted goes back
    // to waiting.
    return posted.posted.wait_for(lock, std::chrono::duration<double, std::milli>(milliseconds),
                                  [&posted] { return !posted.tasks.empty(); });
}

}  // namespace platform
