/*
 * Spawns programs with posix_spawn, sends their standard output and error to one file, and then
 * waits for them or watches that output. start() builds the argument and environment arrays,
 * resets three signals to their defaults and can give the child a process group of its own.
 * finish() reaps the child and reads the whole file, and run() calls the two in order.
 * awaitOutput() polls the file for a text and uses hasEnded(), which looks at the child without
 * reaping it, so finish() can still collect its status.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/FolderContents.h"

extern char** environ;

namespace testsupport {

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& each : strings) result.push_back(each.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

ChildProcess ChildProcess::run(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                               const std::vector<std::string>& extraEnvironment) {
    return finish(start(arguments, outputFile, extraEnvironment), outputFile);
}

pid_t ChildProcess::start(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                          const std::vector<std::string>& extraEnvironment, Group group) {
    // Copied because posix_spawn takes non-const char pointers, and the strings they point into
    // must stay alive until the spawn returns.
    std::vector<std::string> argumentCopies = arguments;
    std::vector<std::string> environment = extraEnvironment;
    // The extra entries come before the inherited ones.
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> argv = pointers(argumentCopies);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened on the file, truncating it, and then duplicated onto 2, so both
    // streams share one open file and their writes land in order.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
    // These three signals get their default action in the child even when this process ignores
    // them.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (group == Group::OwnGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child's process group id equal to its own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: argv[0] is used as the path, with no PATH search.
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn gives 0, which finish() and awaitOutput() treat as no child.
    return spawned == 0 ? pid : 0;
}

ChildProcess ChildProcess::finish(pid_t pid, const std::filesystem::path& outputFile) {
    ChildProcess child;
    if (pid <= 0) return child;
    int status = 0;
    // A child killed by a signal, or a wait that fails, leaves exitStatus at -1; the output is
    // read in every case.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) child.exitStatus = WEXITSTATUS(status);
    std::ifstream output(outputFile);
    child.output.assign(std::istreambuf_iterator<char>(output), {});
    return child;
}

bool ChildProcess::awaitOutput(pid_t pid, const std::filesystem::path& outputFile, const std::string& text) {
    if (pid <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        // Whether it ended is asked before its output is read: a child that wrote the text and ended
        // since the last look has the text in the file by then.
        const bool ended = hasEnded(pid);
        if (contentOf(outputFile).find(text) != std::string::npos) return true;
        if (ended || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ChildProcess::hasEnded(pid_t pid) {
    siginfo_t ending{};
    // waitid fails when pid is no child of this process, and that counts as ended; with WNOHANG a
    // child still running leaves si_pid at the 0 that the zeroed siginfo holds. WNOWAIT leaves the
    // child waitable for finish().
    return ::waitid(P_PID, static_cast<id_t>(pid), &ending, WEXITED | WNOHANG | WNOWAIT) != 0 || ending.si_pid == pid;
}

}  // namespace testsupport
