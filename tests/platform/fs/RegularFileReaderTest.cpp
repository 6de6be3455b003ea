// Reading a file by path: only a regular file within the size asked for is read, and what it is
// is told by the opened file, so a pipe or a device at the path is refused without being read and
// a pipe without a writer is refused at once instead of waiting for one.
#include "platform/fs/RegularFileReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"

namespace {

using platform::RegularFileReader;
using Problem = RegularFileReader::Problem;

TEST(RegularFileReader, ReadsARegularFileWithinTheSizeAndTellsWhatElseItFoundFromTheOpenedFile) {
    const testsupport::TempFolder folder;
    folder.write("run.txt", "1 stop\n");
    folder.write("sparse.txt", "");
    std::filesystem::resize_file(folder.path() / "sparse.txt", std::uintmax_t{2} << 30);
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.txt");
    ASSERT_EQ(::mkfifo(folder.native("pipe.txt").c_str(), 0600), 0);
    const struct {
        const char* behaviour;
        std::string path;
        std::size_t maxSize;
        Problem problem;
        std::string bytes;
    } cases[] = {
        {"a regular file", folder.native("run.txt"), 7, Problem::None, "1 stop\n"},
        {"a file larger than asked", folder.native("run.txt"), 6, Problem::TooLarge, ""},
        {"a sparse file larger than asked", folder.native("sparse.txt"), 1 << 20, Problem::TooLarge, ""},
        {"a file that reads longer than its size says", "/proc/self/status", 16, Problem::TooLarge, ""},
        {"a missing file", folder.native("missing.txt"), 16, Problem::Missing, ""},
        {"a path through a file", folder.native("run.txt/inside"), 16, Problem::Missing, ""},
        {"a folder", folder.native(), 16, Problem::Folder, ""},
        {"a pipe without a writer", folder.native("pipe.txt"), 16, Problem::NotRegularFile, ""},
        {"an endless device", "/dev/zero", 16, Problem::NotRegularFile, ""},
        {"a link to an endless device", folder.native("zero.txt"), 16, Problem::NotRegularFile, ""},
        {"an empty device", "/dev/null", 16, Problem::NotRegularFile, ""},
    };
    for (const auto& [behaviour, path, maxSize, problem, bytes] : cases) {
        const RegularFileReader::Content content = RegularFileReader::read(path, maxSize);
        EXPECT_EQ(content.problem, problem) << behaviour;
        EXPECT_EQ(std::string(content.bytes.begin(), content.bytes.end()), bytes) << behaviour;
    }
}

}  // namespace
