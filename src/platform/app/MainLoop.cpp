#include "platform/app/MainLoop.h"

#include <deque>
#include <exception>
#include <string>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

std::deque<MainLoop::Task>& queue() {
    static std::deque<MainLoop::Task> tasks;
    return tasks;
}

void runReportingErrors(const MainLoop::Task& task) {
    try {
        task();
    } catch (const Error& error) {
        trace(std::string(error.name()) + ": " + error.message());
    } catch (const std::exception& error) {
        trace(std::string("Error: ") + error.what());
    }
}

}  // namespace

void MainLoop::post(Task task) {
    if (task) queue().push_back(std::move(task));
}

std::size_t MainLoop::runPending() {
    std::deque<Task> turn;
    turn.swap(queue());
    for (const Task& task : turn) runReportingErrors(task);
    return turn.size();
}

bool MainLoop::hasPending() noexcept {
    return !queue().empty();
}

}  // namespace platform
