#include "platform/net/XdgOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/app/TimerQueue.h"
#include "platform/app/Trace.h"

extern char** environ;

namespace platform {

XdgOpener::XdgOpener(std::string program) : mProgram(std::move(program)) {}

void XdgOpener::open(const std::string& url) {
    std::string program = mProgram;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        trace("[navigateToURL] cannot start " + mProgram + ": " + std::strerror(error));
        return;
    }
    mRunning.push_back(pid);
    scheduleReaping();
}

void XdgOpener::scheduleReaping() {
    if (TimerQueue::isScheduled(mReapTimer)) return;
    mReapTimer = TimerQueue::schedule(REAP_INTERVAL, [weak = weak_from_this()] {
        if (const auto opener = weak.lock()) opener->reap();
    });
}

void XdgOpener::reap() {
    std::erase_if(mRunning, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    if (!mRunning.empty()) scheduleReaping();
}

}  // namespace platform
