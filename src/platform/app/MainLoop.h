#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// The process-wide queue of work for later turns of the main loop. Everything the platform
// delivers asynchronously (context creation, decoded data, replies) is posted here and runs on
// the main thread, never inside the call that started it. Main thread only, but for
// postFromAnyThread.
class MainLoop {
public:
    using Task = std::function<void()>;

    MainLoop() = delete;

    static void post(Task task);
    // As post, from any thread: the task joins the queue at the start of the next runPending, after
    // the tasks posted before then on the main thread; tasks posted this way keep their order.
    static void postFromAnyThread(Task task);

    // Runs the tasks that were queued before this call, in posting order; tasks posted while they
    // run wait for the next turn. An error escaping a task is traced, as the runtime reports an
    // uncaught error, and the remaining tasks still run. Returns the number of tasks run.
    static std::size_t runPending();

    // Whether tasks are queued (from any thread).
    static bool hasPending() noexcept;
    // Sleeps until a task is posted from another thread or `milliseconds` of real time have passed;
    // returns whether tasks posted from other threads wait for runPending. The tasks posted on the
    // main thread are not waited for: the caller knows of them.
    static bool waitForPosted(double milliseconds);

    // A function that wakes a main thread waiting for events, called (from the posting thread) after
    // each postFromAnyThread; null for none. Safe to call from any thread; set by the main thread.
    using WakeUp = void (*)();
    static void setWakeUp(WakeUp wakeUp) noexcept;
};

}  // namespace platform
