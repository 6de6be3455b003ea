/*
 * The system calls behind BodyGrowth: madvise drops a range's pages, and sysconf gives the page
 * size that the slices round to.
 */
#include "platform/net/BodyGrowth.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void BodyGrowth::giveBackToKernel(void* at, std::size_t length) noexcept { madvise(at, length, MADV_DONTNEED); }

std::uintptr_t BodyGrowth::pageBytes() noexcept { return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace platform
