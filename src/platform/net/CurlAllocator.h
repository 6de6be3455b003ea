#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The allocation functions libcurl is set up with (CurlLibrary): its blocks come from the process's
// operator new, as those of the platform's own code do, so that whatever watches or limits the one
// sees the other, and every block that cannot be had is counted. libcurl ends a transfer for which
// it could not allocate with the error it also gives for a header line past its own cap
// (CURLE_OUT_OF_MEMORY), or with one of several others: the count tells HttpTransfer which it was.
// Any thread.
class CurlAllocator {
public:
    CurlAllocator() = delete;

    static void* allocate(std::size_t bytes) noexcept;
    static void release(void* block) noexcept;
    static void* reallocate(void* block, std::size_t bytes) noexcept;
    static char* duplicate(const char* text) noexcept;
    static void* allocateZeroed(std::size_t count, std::size_t bytes) noexcept;

    // How many of libcurl's allocations failed in this process so far.
    static std::uint64_t failures() noexcept;
};

}  // namespace platform
