#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A program run to its end as a child process, with this process's environment plus `extraEnvironment`
// ("NAME=value" entries), its standard output and error written together to `outputFile`.
struct ChildProcess {
    // -1 when it could not be started or did not exit normally.
    int exitStatus = -1;
    std::string output;

    static ChildProcess run(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                            const std::vector<std::string>& extraEnvironment = {});

    // The two halves of run, for a test that acts on the child while it runs: start gives its
    // process id (0 when it could not be started), finish waits for it and reads its output.
    static pid_t start(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                       const std::vector<std::string>& extraEnvironment = {});
    static ChildProcess finish(pid_t pid, const std::filesystem::path& outputFile);
};

}  // namespace testsupport
