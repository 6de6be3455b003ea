#pragma once

#include <string_view>

#include "platform/fs/File.h"

namespace platform {

// An advisory lock on a folder, so that one process at a time works on what the folder holds: an
// exclusive lock (flock) on the file FILE_NAME inside it. The system releases the lock when the
// process ends, however it ends, so a crash leaves nothing behind that keeps the next process
// out. Once the lock file exists, trying to take the lock changes no file. Main thread only.
class FolderLock {
public:
    static constexpr std::string_view FILE_NAME = ".lock";

    // Tries to take the lock of `folder`; held() then tells whether it was taken or another
    // process holds it. Error 2038 naming the folder and the system's reason when the lock file
    // cannot be opened or locked at all.
    explicit FolderLock(const File& folder);
    // Releases the lock.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const noexcept { return mDescriptor >= 0; }

private:
    int mDescriptor = -1;
};

}  // namespace platform
