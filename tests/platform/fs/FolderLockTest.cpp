/*
 * Tests an exclusive lock on a records folder, taken by constructing a FolderLock and released
 * when that object is destroyed. held() tells whether construction got the lock. lockFileFailure()
 * gives the system's reason when the lock file inside the folder could not be used, or an empty
 * string when it could. Checks from another process go through fork(): the child tries the lock
 * itself and reports the result through its exit status. The tests cover exclusion within and
 * across processes, deletion of the lock file, a killed holder, an unwritable lock file, and a
 * missing folder raising an error.
 */
#include "platform/fs/FolderLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fs/File.h"
#include "platform/util/Error.h"
#include "support/FolderContents.h"
#include "support/ReadOnlyMount.h"
#include "support/TemporaryStorage.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::FolderLock;

struct FolderLockTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    fs::path folder = storage.dataHome() / "records";
    File records = File(folder.string());

    // The folder is created before each test because taking a lock in a missing folder throws, as
    // the last test shows.
    void SetUp() override { fs::create_directories(folder); }

    // Whether a process of its own could take the lock now.
    bool anotherProcessCouldLock() const {
        const pid_t child = ::fork();
        // _Exit ends the child without running static destructors or test-framework cleanup. The
        // temporary lock is never destroyed, so the process ending is what releases it.
        if (child == 0) std::_Exit(FolderLock(records).held() ? 0 : 1);
        int status = 0;
        // The result is true only if waitpid reaped this child and it exited normally with 0; a
        // crash or a signal counts as unable to lock.
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(FolderLockTest, OneHolderAtATimeAndAFailedTryChangesNothing) {
    {
        const FolderLock lock(records);
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(lock.lockFileFailure(), "") << "the lock file is locked too";

        // The folder listing and the lock file's modification time are recorded here so the
        // refused tries below can be shown to create nothing and touch nothing.
        const std::vector<std::string> before = testsupport::namesIn(folder);
        const auto modified = fs::last_write_time(folder / FolderLock::FILE_NAME);
        EXPECT_FALSE(anotherProcessCouldLock());
        // A second lock taken inside the holding process is refused too, so the exclusion does not
        // depend on process identity.
        EXPECT_FALSE(FolderLock(records).held()) << "a second lock in the same process";
        EXPECT_FALSE(anotherProcessCouldLock()) << "the failed try leaves the lock held";
        EXPECT_EQ(testsupport::namesIn(folder), before);
        EXPECT_EQ(fs::last_write_time(folder / FolderLock::FILE_NAME), modified);
    }
    // The lock's destructor ran at the closing brace, so another process can now take the lock.
    EXPECT_TRUE(anotherProcessCouldLock()) << "released with its holder";
}

// The access mode (O_RDONLY, O_WRONLY or O_RDWR) of this process's open descriptors of `file`.
std::vector<int> accessModesOf(const fs::path& file) {
    std::vector<int> modes;
    // Every descriptor link of this process is compared with file. For each match, the fdinfo
    // entry is read as whitespace-separated key/value pairs, and the "flags:" value is parsed as
    // octal and masked with O_ACCMODE.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload makes a link that cannot be read yield an empty path, which is
        // skipped instead of throwing.
        if (fs::read_symlink(entry.path(), error) != file) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        for (std::string key; info >> key;) {
            std::string value;
            info >> value;
            if (key == "flags:") modes.push_back(std::stoi(value, nullptr, 8) & O_ACCMODE);
        }
    }
    return modes;
}

TEST_F(FolderLockTest, TheLockFileIsOpenForWritingAndTheLockOutlivesItsDeletion) {
    const FolderLock lock(records);
    ASSERT_TRUE(lock.held());
    // A network file system grants an exclusive lock only on a file open for writing.
    EXPECT_EQ(accessModesOf(folder / FolderLock::FILE_NAME), std::vector<int>{O_RDWR});

    // The lock file is deleted while the lock is held. Other processes must still be kept out, and
    // the refused tries must not create a new lock file (checked below).
    fs::remove(folder / FolderLock::FILE_NAME);
    EXPECT_FALSE(anotherProcessCouldLock()) << "a new lock file let another process in";
    EXPECT_FALSE(FolderLock(records).held());
    EXPECT_TRUE(testsupport::namesIn(folder).empty()) << "the refused try made a new lock file";
}

TEST_F(FolderLockTest, TheSystemReleasesTheLockOfAKilledHolder) {
    int ready[2];
    // The pipe lets the parent wait until the child really holds the lock before testing
    // exclusion.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const FolderLock lock(records);
        // The child writes its byte only after taking the lock, then sleeps until it is killed.
        if (!lock.held() || ::write(ready[1], "l", 1) != 1) std::_Exit(1);
        ::pause();
        std::_Exit(0);
    }
    ::close(ready[1]);
    char signal = 0;
    const bool childLocked = ::read(ready[0], &signal, 1) == 1;
    // Results are saved instead of asserted here, so the child is always killed and reaped before
    // any assertion can end the test.
    const bool keptOut = childLocked && !FolderLock(records).held();
    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(childLocked) << "the child did not take the lock";
    EXPECT_TRUE(keptOut) << "taken while the child held it";
    EXPECT_TRUE(FolderLock(records).held()) << "nothing left behind keeps the next process out";
}

// What keeps the lock file from being opened for writing, even by the superuser, and the
// system's reason for it.
struct UnwritableLockFile {
    const char* name;
    bool readOnlyFileSystem;  // else a folder stands in the lock file's place
    const char* reason;
};

// gtest uses this to print a parameter by its name instead of its raw bytes.
void PrintTo(const UnwritableLockFile& unwritable, std::ostream* out) { *out << unwritable.name; }

struct FolderLockWithoutItsFileTest : FolderLockTest, ::testing::WithParamInterface<UnwritableLockFile> {};

TEST_P(FolderLockWithoutItsFileTest, TheFolderIsLockedAloneAndSaysWhyItsFileIsNot) {
    std::optional<testsupport::ReadOnlyMount> readOnly;
    if (GetParam().readOnlyFileSystem) {
        // The mount can be refused when the process lacks the privilege; the test is then skipped
        // rather than failed.
        readOnly.emplace(folder);
        if (!readOnly->mounted()) GTEST_SKIP() << "this process may not mount a folder read-only";
    } else {
        // A directory with the lock file's name makes opening that name for writing fail.
        fs::create_directory(folder / FolderLock::FILE_NAME);
    }
    const std::vector<std::string> before = testsupport::namesIn(folder);
    {
        const FolderLock lock(records);
        EXPECT_TRUE(lock.held());
        // The reason is the system's message text, compared exactly with the strings given at
        // instantiation.
        EXPECT_EQ(lock.lockFileFailure(), GetParam().reason);
        // Without a usable lock file, the folder itself must still keep other processes out.
        EXPECT_FALSE(anotherProcessCouldLock()) << "the folder's own lock let another process in";
        EXPECT_FALSE(FolderLock(records).held()) << "a second lock in the same process";
    }
    EXPECT_TRUE(anotherProcessCouldLock()) << "released with its holder";
    // Taking and releasing the lock created and removed nothing in the folder.
    EXPECT_EQ(testsupport::namesIn(folder), before);
}

// The name generator turns each parameter's name into the test-instance suffix, for example
// FolderLockWithoutItsFileTest/ReadOnlyFileSystem.
INSTANTIATE_TEST_SUITE_P(Folders, FolderLockWithoutItsFileTest,
                         ::testing::Values(UnwritableLockFile{"ReadOnlyFileSystem", true, "Read-only file system"},
                                           UnwritableLockFile{"FolderInItsPlace", false, "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderLockTest, AFolderThatCannotHoldALockFileIsAnError) {
    try {
        // SetUp created only the records folder, so this subfolder does not exist.
        FolderLock lock(records.resolvePath("missing"));
        ADD_FAILURE() << "taken in a missing folder";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.errorID(), File::IO_ERROR_ID);
        // The message must name the full path of the missing folder.
        EXPECT_NE(error.message().find((folder / "missing").string()), std::string::npos) << error.message();
    }
}

}  // namespace
