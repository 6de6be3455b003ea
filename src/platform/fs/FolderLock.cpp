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

// Takes the lock on the open file without waiting: false when another open file holds it.
bool lockAtOnce(int descriptor) {
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

FolderLock::FolderLock(const File& folder) {
    const std::string path = folder.nativePath();
    const std::string lockFile = folder.resolvePath(FILE_NAME).nativePath();
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) failLocking(path, errno);
    if (!lockAtOnce(descriptor)) {
        const int error = errno;
        ::close(descriptor);
        if (error != EWOULDBLOCK) failLocking(path, error);
        return;
    }
    mDescriptor = descriptor;
}

FolderLock::~FolderLock() {
    if (held()) ::close(mDescriptor);
}

}  // namespace platform
