#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A program run to its end as a child process, with this process's environment plus `extraEnvironment`
// ("NAME=value" entries), its standard output and error written together to `outputFile`. SIGINT,
// SIGTERM and SIGHUP reach it as they reach a program started in a terminal, even where this process
// was started with them ignored (a background job of a script): a test that wants one ignored says
// so in its command (env --ignore-signal).
struct ChildProcess {
    // -1 when it could not be started or did not exit normally.
    int exitStatus = -1;
    std::string output;

    static ChildProcess run(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                            const std::vector<std::string>& extraEnvironment = {});

    // Where the child runs: in this process's group, or in a group of its own, where a stop signal
    // other than SIGSTOP stops it whatever group this process is in (the kernel drops those signals
    // for a group whose members have no parent in another group of the session).
    enum class Group { Parents, OwnGroup };

    // The two halves of run, for a test that acts on the child while it runs: start gives its
    // process id (0 when it could not be started), finish waits for it and reads its output.
    static pid_t start(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                       const std::vector<std::string>& extraEnvironment = {}, Group group = Group::Parents);
    static ChildProcess finish(pid_t pid, const std::filesystem::path& outputFile);
    // Waits up to two minutes for `text` to appear in the output of the child started with its
    // output in `outputFile`; false when it does not, or the child ended without writing it. A text
    // written just before the child ended is found too. The child is never reaped here: finish()
    // reaps it and reads its status, and a signal sent to it meanwhile cannot reach another process.
    static bool awaitOutput(pid_t pid, const std::filesystem::path& outputFile, const std::string& text);
    // Whether the child has ended (or is not this process's child); it is left to be reaped.
    static bool hasEnded(pid_t pid);
};

}  // namespace testsupport
