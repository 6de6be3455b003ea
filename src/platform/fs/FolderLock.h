#pragma once

#include <string_view>

#include "platform/fs/File.h"

namespace platform {

// An advisory lock on a folder, so that one process at a time works on what the folder holds: an
// exclusive lock (flock) on the folder itself, where the file system allows one, and on the file
// FILE_NAME inside it, opened for writing as network file systems require. The folder's own lock
// holds even when the file is deleted; the file's lock holds where folders cannot be locked and
// keeps out copies that lock only the file. The system releases both when the process ends,
// however it ends, so a crash leaves nothing behind that keeps the next process out. A try that
// finds the folder locked changes no file. Main thread only.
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

    bool held() const noexcept { return mFileDescriptor >= 0; }

private:
    // The folder's open descriptor while this lock holds it; -1 where it cannot be locked.
    int mFolderDescriptor = -1;
    int mFileDescriptor = -1;
};

}  // namespace platform
