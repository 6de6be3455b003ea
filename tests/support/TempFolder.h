/*
 * Gives a test its own folder, named from the process id and a counter shared by every TempFolder
 * of the process, and removes the folder with all its contents on destruction.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static int serial = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("qm-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Clears whatever an earlier process with the same id may have left under that name.
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder() {
        // The error is swallowed so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return mPath; }
    std::string native(std::string_view relative = {}) const { return (mPath / relative).string(); }

    void write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path file = mPath / relative;
        // Subfolders named in `relative` are made first; an existing file is then written over.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(std::string_view relative, std::string_view text) const {
        // The text is copied byte for byte, with no newline translation.
        write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

private:
    std::filesystem::path mPath;
};

}  // namespace testsupport
