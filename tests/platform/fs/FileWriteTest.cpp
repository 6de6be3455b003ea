/*
 * Checks File's writes to disk. writeBytes replaces a file's content while keeping its permissions
 * and creates missing folders; when it fails, the old file stays whole and no temporary file is
 * left. setAside renames a file to the first free name carrying a reason suffix.
 * removeLeftoverWrites deletes temporary write files that match a strict name pattern, limited to
 * writers that have ended unless all are asked for. Each test starts with a records folder in
 * temporary storage that holds GameVO with "old bytes".
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/File.h"
#include "platform/util/Error.h"
#include "support/EndedProcess.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryStorage.h"
#include "support/FolderContents.h"

namespace {

namespace fs = std::filesystem;
using testsupport::contentOf;
using testsupport::namesIn;
using platform::File;

using testsupport::bytesOf;

struct FileWriteTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    fs::path folder = storage.dataHome() / "records";
    File record = File(folder.string()).resolvePath("GameVO");

    void SetUp() override {
        fs::create_directories(folder);
        // The old content that the failure tests expect to survive.
        record.writeBytes(bytesOf("old bytes"));
    }

    // The write fails with Error 2038 naming the file, and leaves the folder as it was.
    void expectFailedWriteKeepsOldFile(const File& target) {
        // The names before the write, so any temporary file the failed write left would show up as
        // a difference.
        const std::vector<std::string> before = namesIn(folder);
        try {
            // 4096 bytes, far more than the 100-byte limit set in the half-way test.
            target.writeBytes(bytesOf(std::string(4096, 'n')));
            ADD_FAILURE() << "the write was reported as done";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), File::IO_ERROR_ID);
            // The error message has to name the target's native path.
            EXPECT_NE(error.message().find(target.nativePath()), std::string::npos) << error.message();
        }
        EXPECT_EQ(contentOf(folder / "GameVO"), "old bytes") << "the old file stays whole";
        EXPECT_EQ(namesIn(folder), before) << "no temporary file is left behind";
    }
};

TEST_F(FileWriteTest, ReplacesTheContentKeepingPermissionsAndLeavingNothingElse) {
    fs::permissions(folder / "GameVO", fs::perms::owner_read | fs::perms::owner_write);
    record.writeBytes(bytesOf("new"));
    EXPECT_EQ(contentOf(folder / "GameVO"), "new");
    // The owner read and write bits set above survive the replacement; no other bits are gained.
    EXPECT_EQ(fs::status(folder / "GameVO").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // An empty write truncates the file to nothing rather than being skipped.
    record.writeBytes({});
    EXPECT_EQ(contentOf(folder / "GameVO"), "");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"GameVO"});

    const File nested = File(folder.string()).resolvePath("a/b/new");
    // The missing folders a and b are created on the way.
    nested.writeBytes(bytesOf("made with its folders"));
    EXPECT_EQ(contentOf(folder / "a/b/new"), "made with its folders");
}

TEST_F(FileWriteTest, AWriteThatFailsHalfWayLeavesTheOldBytes) {
    // With writes limited to 100 bytes, the 4096-byte write fails part way.
    testsupport::FileSizeLimit limit(100);
    expectFailedWriteKeepsOldFile(record);
}

TEST_F(FileWriteTest, ANameThatIsAFolderOrLiesUnderAFileIsNotWritten) {
    fs::create_directory(folder / "GameServerVO");
    // The target is a folder here; on the next line its parent is the file GameVO.
    expectFailedWriteKeepsOldFile(File(folder.string()).resolvePath("GameServerVO"));
    expectFailedWriteKeepsOldFile(File(folder.string()).resolvePath("GameVO/inside"));
}

TEST_F(FileWriteTest, AFileIsSetAsideUnderTheFirstFreeNameWithTheSuffixThatSaysWhy) {
    // The default reason is ".corrupt". Once that name is taken, "-2" is added, giving
    // GameVO.corrupt-2.
    EXPECT_EQ(record.setAside(), "set aside as GameVO.corrupt");
    record.writeBytes(bytesOf("second"));
    EXPECT_EQ(record.setAside(), "set aside as GameVO.corrupt-2");
    record.writeBytes(bytesOf("third"));
    EXPECT_EQ(record.setAside(".orphan"), "set aside as GameVO.orphan");
    EXPECT_EQ(contentOf(folder / "GameVO.corrupt"), "old bytes");
    EXPECT_EQ(contentOf(folder / "GameVO.corrupt-2"), "second");
    EXPECT_EQ(contentOf(folder / "GameVO.orphan"), "third");
    // After the third set-aside, no GameVO remains, so the call returns a reason instead of a new
    // name.
    EXPECT_EQ(record.setAside(), "it could not be set aside: it is not a plain file") << "it is gone";
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"GameVO.corrupt", "GameVO.corrupt-2", "GameVO.orphan"}));
}

TEST_F(FileWriteTest, LeftoversOfWritesOfAnyFileGoWhenTheirWriterEndedOrWhenAllAreAskedFor) {
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const std::string running = std::to_string(::getpid());
    // Leftovers have the form ".<name>.<pid>-<counter>.tmp". These names break the form in turn:
    // the counter is missing, the counter is not a number, the leading dot is missing, the name is
    // empty, and there is an extra suffix after .tmp.
    const std::vector<std::string> notLeftovers{".GameVO." + ended + ".tmp", ".GameVO." + ended + "-1x.tmp",
                                                "GameVO." + ended + "-0.tmp", ".." + ended + "-0.tmp",
                                                ".GameVO." + ended + "-0.tmp.corrupt"};
    // These names all match the form, including a counter of 17 and the one-letter name "a".
    const std::vector<std::string> ofEndedWriters{".GameVO." + ended + "-0.tmp", ".GameVO." + ended + "-17.tmp",
                                                  ".leaderboard.json." + ended + "-2.tmp", ".a." + ended + "-0.tmp"};
    const std::string ofRunningWriter = ".settings.json." + running + "-0.tmp";
    for (const auto& names : {notLeftovers, ofEndedWriters}) {
        for (const std::string& name : names) std::ofstream(folder / name) << "x";
    }
    std::ofstream(folder / ofRunningWriter) << "x";
    fs::create_directory(folder / "inner");
    // A matching name in a subfolder checks that only the folder itself is searched.
    std::ofstream(folder / "inner" / (".GameVO." + ended + "-0.tmp")) << "x";
    std::vector<std::string> kept = notLeftovers;
    kept.insert(kept.end(), {"GameVO", "inner", ofRunningWriter});
    std::sort(kept.begin(), kept.end());

    const File records(folder.string());
    // Ended removes only matching names whose pid belongs to an ended process; the running test's
    // own file stays.
    records.removeLeftoverWrites(File::LeftoverWriters::Ended);
    EXPECT_EQ(namesIn(folder), kept) << "only those of writers that have ended";

    // All also removes the running writer's file but still leaves names outside the pattern.
    records.removeLeftoverWrites(File::LeftoverWriters::All);
    kept.erase(std::find(kept.begin(), kept.end(), ofRunningWriter));
    EXPECT_EQ(namesIn(folder), kept) << "all of them";
    EXPECT_EQ(namesIn(folder / "inner").size(), 1u) << "those of the folder itself only";
}

TEST_F(FileWriteTest, AReadOnlyFolderKeepsTheOldFile) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::vector<std::string> before = namesIn(folder);
    // Read-only folders do not stop the superuser: then an unprivileged child tries the write.
    fs::permissions(storage.dataHome(), fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            try {
                record.writeBytes(bytesOf("new bytes"));
            } catch (const platform::Error& error) {
                // Exit code 0 only for an IO error; 2 means another error and 1 means the write
                // succeeded. The parent expects 0.
                std::_Exit(error.errorID() == File::IO_ERROR_ID ? 0 : 2);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child's attempt left the file and the folder's names unchanged.
    EXPECT_EQ(contentOf(folder / "GameVO"), "old bytes");
    EXPECT_EQ(namesIn(folder), before);
}

}  // namespace
