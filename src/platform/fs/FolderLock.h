#pragma once

#include <string>
#include <string_view>

#include "platform/fs/File.h"

namespace platform {

// An advisory lock on a folder, so that one process at a time works on what the folder holds: an
// exclusive lock (flock) on the folder itself, where the file system allows one, and on the file
// FILE_NAME inside it, opened for writing as network file systems require. The folder's own lock
// holds even when the file is deleted; the file's lock holds where folders cannot be locked and
// keeps out copies that lock only the file. On a folder where the file cannot be opened for
// writing (a read-only file system) the folder's own lock is kept alone, so that a second copy is
// still refused. The system releases both when the process ends, however it ends, so a crash
// leaves nothing behind that keeps the next process out. A try that finds the folder locked
// changes no file. Main thread only.
class FolderLock {
public:
    static constexpr std::string_view FILE_NAME = ".lock";

    // Tries to take the lock of `folder`; held() then tells whether it was taken or another
    // process holds it. Error 2038 naming the folder and the system's reason when the folder
    // cannot be opened, when the lock file opened cannot be locked, or when the lock file cannot
    // be opened in a folder that cannot be locked.
    explicit FolderLock(const File& folder);
    // Releases the lock.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether this process holds the folder's lock or the lock file's.
    bool held() const noexcept { return mFolderDescriptor >= 0 || mFileDescriptor >= 0; }
    // The system's reason why the lock file could not be opened for writing while the folder's
    // own lock is held; empty when the lock file is locked too, or the lock is not held.
    const std::string& lockFileFailure() const noexcept { return mLockFileFailure; }

private:
    // The folder's open descriptor while this lock holds it; -1 where it cannot be locked.
    int mFolderDescriptor = -1;
    int mFileDescriptor = -1;
    std::string mLockFileFailure;
};

}  // namespace platform
