#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

// Makes every write that would take a file of this process past `bytes` fail (EFBIG) for as long
// as it exists: a write that fails half way, which works even for a test run as root, where
// read-only folders do not stop a write. Restores the limit and the signal's handling afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mPrevious);
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = mPrevious;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mPreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mPrevious{};
    void (*mPreviousHandler)(int) = SIG_DFL;
};

}  // namespace testsupport
