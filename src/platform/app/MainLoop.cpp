#include "platform/app/MainLoop.h"

#include <deque>
#include <utility>

#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

std::deque<MainLoop::Task>& queue() {
    static std::deque<MainLoop::Task> tasks;
    return tasks;
}

}  // namespace

void MainLoop::post(Task task) {
    if (task) queue().push_back(std::move(task));
}

std::size_t MainLoop::runPending() {
    // An idle turn touches nothing (an empty deque still allocates its bookkeeping).
    if (queue().empty()) return 0;
    std::deque<Task> turn;
    turn.swap(queue());
    for (const Task& task : turn) UncaughtErrors::run(task);
    return turn.size();
}

bool MainLoop::hasPending() noexcept {
    return !queue().empty();
}

}  // namespace platform
