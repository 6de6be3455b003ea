#include "platform/fs/ExecutablePlace.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& kept() {
    static std::optional<fs::path> place = ExecutablePlace::locate(ExecutablePlace::cluesOfThisProcess(""));
    return place;
}

// `path`, its links resolved, when it is an executable file.
std::optional<fs::path> executableFile(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error || !fs::is_regular_file(resolved, error) || ::access(resolved.c_str(), X_OK) != 0) return std::nullopt;
    return resolved;
}

// `path` taken from `workingFolder` when relative; none when relative without a working folder.
std::optional<fs::path> fromWorkingFolder(const fs::path& path, const fs::path& workingFolder) {
    if (path.is_absolute()) return path;
    if (workingFolder.empty()) return std::nullopt;
    return workingFolder / path;
}

// The first executable file named `name` in the folders of `searchPath`, as a shell finds it (an
// empty entry is the working folder).
std::optional<fs::path> searchedFor(const std::string& name, std::string_view searchPath,
                                    const fs::path& workingFolder) {
    while (true) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view entry = searchPath.substr(0, colon);
        if (const auto folder = fromWorkingFolder(entry.empty() ? "." : fs::path(entry), workingFolder)) {
            if (auto found = executableFile(*folder / name)) return found;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        searchPath.remove_prefix(colon + 1);
    }
}

}  // namespace

ExecutablePlace::Clues ExecutablePlace::cluesOfThisProcess(const std::string& argument0) {
    Clues clues;
    clues.argument0 = argument0;
    if (const char* searchPath = std::getenv("PATH")) {
        clues.searchPath = searchPath;
    } else {
        // Without PATH a shell searches the system's default folders.
        clues.searchPath.resize(::confstr(_CS_PATH, nullptr, 0));
        ::confstr(_CS_PATH, clues.searchPath.data(), clues.searchPath.size());
        clues.searchPath.resize(clues.searchPath.find('\0'));
    }
    std::error_code error;
    clues.workingFolder = fs::current_path(error);
    if (error) clues.workingFolder.clear();
    return clues;
}

void ExecutablePlace::remember(const Clues& clues) { kept() = locate(clues); }

const std::optional<fs::path>& ExecutablePlace::executable() { return kept(); }

std::optional<fs::path> ExecutablePlace::locate(const Clues& clues) {
    std::error_code error;
    const fs::path linked = fs::read_symlink(clues.processLink, error);
    if (!error && linked.is_absolute()) return linked;
    if (clues.argument0.empty()) return std::nullopt;
    if (clues.argument0.find('/') == std::string::npos) {
        return searchedFor(clues.argument0, clues.searchPath, clues.workingFolder);
    }
    const auto named = fromWorkingFolder(clues.argument0, clues.workingFolder);
    return named ? executableFile(*named) : std::nullopt;
}

}  // namespace platform
