#include "platform/fs/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/util/Error.h"

namespace platform {

namespace {

[[noreturn]] void failLocking(const std::string& folder, int error) {
    throw Error("Error #2038: File I/O Error. Cannot lock " + folder + ": " + std::generic_category().message(error) +
                    ".",
                File::IO_ERROR_ID);
}

// Takes the lock on the open file without waiting: 0 when taken, else the system's reason
// (EWOULDBLOCK when another open file holds it).
int lockAtOnce(int descriptor) {
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// What lockFolder returns instead of a descriptor.
constexpr int HELD_ELSEWHERE = -1;
constexpr int NOT_LOCKABLE = -2;

// Locks the folder itself: its open descriptor when taken, HELD_ELSEWHERE when another process
// holds it, NOT_LOCKABLE where the file system cannot lock folders (a network file system locks
// only files open for writing).
int lockFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) failLocking(folder, errno);
    const int error = lockAtOnce(descriptor);
    if (error == 0) return descriptor;
    ::close(descriptor);
    return error == EWOULDBLOCK ? HELD_ELSEWHERE : NOT_LOCKABLE;
}

}  // namespace

FolderLock::FolderLock(const File& folder) {
    const std::string path = folder.nativePath();
    // The folder first, so that a try that finds it held opens and creates nothing inside.
    const int folderDescriptor = lockFolder(path);
    if (folderDescriptor == HELD_ELSEWHERE) return;
    const std::string lockFile = folder.resolvePath(FILE_NAME).nativePath();
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0 && folderDescriptor >= 0) {
        // The lock file cannot be opened for writing (a read-only folder): the folder's own lock
        // keeps every other copy out.
        mLockFileFailure = std::generic_category().message(errno);
        mFolderDescriptor = folderDescriptor;
        return;
    }
    const int error = descriptor < 0 ? errno : lockAtOnce(descriptor);
    if (error == 0) {
        mFolderDescriptor = folderDescriptor;
        mFileDescriptor = descriptor;
        return;
    }
    if (descriptor >= 0) ::close(descriptor);
    if (folderDescriptor >= 0) ::close(folderDescriptor);
    if (error != EWOULDBLOCK) failLocking(path, error);
}

FolderLock::~FolderLock() {
    if (mFileDescriptor >= 0) ::close(mFileDescriptor);
    if (mFolderDescriptor >= 0) ::close(mFolderDescriptor);
}

}  // namespace platform
