#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Reads a regular file by path, opening it once: what the file is (a folder, a pipe, a device, its
// size) is told by the opened descriptor, so that nothing swapped in for the file after a check
// by name is read, and the open itself never waits (a pipe without a writer opens at once) nor
// makes a terminal the process's own.
class RegularFileReader {
public:
    enum class Problem { None, Missing, Folder, NotRegularFile, TooLarge, Unreadable };

    struct Content {
        // None when `bytes` holds the whole file.
        Problem problem = Problem::None;
        std::vector<std::uint8_t> bytes;
    };

    // The bytes of the file at `path` (a link counts as what it leads to): Missing when there is
    // none, Folder or NotRegularFile for another kind of file, TooLarge past `maxSize` bytes
    // (told by its size before reading, and by what was read should it grow meanwhile), and
    // Unreadable when it cannot be opened or read.
    static Content read(const std::filesystem::path& path, std::size_t maxSize);
};

}  // namespace platform
