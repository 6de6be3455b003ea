#pragma once

#include <functional>

#include "platform/app/MainLoop.h"

namespace platform {

// A small pool of threads for work that must not hold up the main loop (decoding pictures and
// sounds). A job runs on one of the threads and returns the task that hands its result back; that
// task runs on a later turn of the main loop (MainLoop), never inside submit(), in the order the
// jobs finish. The threads ("qm-decoder-1", ...) start with the first job and end with the process.
class WorkerThreads {
public:
    // Runs on a worker thread. It must not throw; what it captures is destroyed there too.
    using Job = std::function<MainLoop::Task()>;

    WorkerThreads() = delete;

    // Main thread only.
    static void submit(Job job);
    // Blocks until every job submitted so far has run on its thread; their results still come back
    // on a later turn. Runs on a manual clock use it so that background work finishes on the same
    // turn every time, however fast the threads are. Main thread only.
    static void waitForJobs();
    static unsigned threadCount();
};

}  // namespace platform
