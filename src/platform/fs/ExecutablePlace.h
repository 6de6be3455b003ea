#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Where the running executable lies, which the game's data is found from. The kernel tells it
// (/proc/self/exe); where it cannot (no /proc mounted), argv[0] tells it as the shell that
// started the program found it: a path with a slash, relative ones taken from the working folder
// the process started in, or a bare name looked for in the folders of PATH. Nothing else stands
// in for it: a program whose place none of these tells has no place, rather than the working
// folder's. Main thread only.
class ExecutablePlace {
public:
    // What the place is found from.
    struct Clues {
        // The kernel's link to the executable.
        std::filesystem::path processLink = "/proc/self/exe";
        std::string argument0;
        // The PATH the process started with.
        std::string searchPath;
        // The working folder the process started in; empty when it has none (deleted).
        std::filesystem::path workingFolder;
    };

    // The clues of this process now, with its argv[0]: called first thing in main, before the
    // working folder can change.
    static Clues cluesOfThisProcess(const std::string& argument0);
    // Finds the place from `clues` and keeps it for executable(); until the first call, the place
    // is found from this process's clues without argv[0].
    static void remember(const Clues& clues);
    // The executable found from the clues kept (its links resolved), if any.
    static const std::optional<std::filesystem::path>& executable();
    // The executable `clues` point at, its links resolved: the process link's target, else the
    // executable file argv[0] names; none when neither gives one.
    static std::optional<std::filesystem::path> locate(const Clues& clues);
};

}  // namespace platform
