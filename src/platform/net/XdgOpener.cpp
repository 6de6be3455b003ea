/*
 * Starts the opener program once per address and keeps each started process, with its address and
 * failure callback, until a timer finds it finished. open starts the process and schedules
 * reaping. Each reap polls the running processes without blocking, drops the ended ones, and
 * reschedules while any remain. Failures are posted to the main loop, never called in place.
 */
#include "platform/net/XdgOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/Trace.h"

extern char** environ;

namespace platform {

namespace {

// The failure on a later turn, as every result of the platform comes, and never while the list of
// running programs is being walked.
void failLater(const URLOpener::Failure& onFailure) {
    if (onFailure) MainLoop::post(onFailure);
}

}  // namespace

XdgOpener::XdgOpener(std::string program) : mProgram(std::move(program)) {}

void XdgOpener::open(const std::string& url, Failure onFailure) {
    const pid_t pid = start(url);
    // A successful spawn never yields pid 0, so start uses 0 to mean "not started".
    if (pid == 0) {
        failLater(onFailure);
        return;
    }
    mRunning.push_back({pid, url, std::move(onFailure)});
    scheduleReaping();
}

pid_t XdgOpener::start(const std::string& url) const {
    // posix_spawnp takes non-const char* arguments, so writable copies are made that live through
    // the call.
    std::string program = mProgram;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the child's standard output a duplicate of standard error.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        trace("[navigateToURL] cannot start " + mProgram + " to open " + url + ": " + std::strerror(error));
        return 0;
    }
    return pid;
}

void XdgOpener::scheduleReaping() {
    // Only one reap timer is pending at a time; an open while one is pending just joins the list.
    if (TimerQueue::isScheduled(mReapTimer)) return;
    // The weak pointer keeps a destroyed opener from being used. weak_from_this is empty unless
    // the opener is owned by a shared_ptr, and then the callback never reaps.
    mReapTimer = TimerQueue::schedule(REAP_INTERVAL, [weak = weak_from_this()] {
        if (const auto opener = weak.lock()) opener->reap();
    });
}

void XdgOpener::reap() {
    std::erase_if(mRunning, [this](const Running& running) { return reaped(running); });
    if (!mRunning.empty()) scheduleReaping();
}

bool XdgOpener::reaped(const Running& running) const {
    int status = 0;
    // With WNOHANG, 0 means the child is still running, so the entry is kept for the next turn.
    const pid_t waited = waitpid(running.pid, &status, WNOHANG);
    if (waited == 0) return false;
    // A waitpid error drops the entry without a failure, just as an exit with status 0 does.
    if (waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return true;
    const std::string end = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                              : std::string("ended by signal ") + strsignal(WTERMSIG(status));
    trace("[navigateToURL] " + mProgram + " did not open " + running.url + ": it " + end);
    // The failure is posted rather than called because erase_if is still walking mRunning.
    failLater(running.onFailure);
    return true;
}

}  // namespace platform
