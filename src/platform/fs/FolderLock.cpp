#include "platform/fs/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>

#include "platform/util/Error.h"

namespace platform {

namespace {

// The folders whose lock this process holds.
std::set<std::string>& heldFolders() {
    static std::set<std::string> folders;
    return folders;
}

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

FolderLock::FolderLock(const File& folder) : mFolder(folder.nativePath()) {
    const std::string lockFile = folder.resolvePath(FILE_NAME).nativePath();
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) failLocking(mFolder, errno);
    if (!lockAtOnce(descriptor)) {
        const int error = errno;
        ::close(descriptor);
        if (error != EWOULDBLOCK) failLocking(mFolder, error);
        return;
    }
    mDescriptor = descriptor;
    heldFolders().insert(mFolder);
}

FolderLock::~FolderLock() {
    if (!held()) return;
    heldFolders().erase(mFolder);
    ::close(mDescriptor);
}

bool FolderLock::isHeld(const File& folder) { return heldFolders().count(folder.nativePath()) == 1; }

}  // namespace platform
