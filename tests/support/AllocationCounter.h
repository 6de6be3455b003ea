#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Counts every call of the global operator new in this process (the counting replacement lives in
// AllocationCounter.cpp), so a benchmark or test can tell how many allocations a piece of work made,
// can watch one thread's large allocations (counted, freed where, their pages still held when freed)
// and can make them, or one chosen allocation, fail on demand. Linked only into the programs that
// ask for it, never through the test support library.
namespace testsupport {

std::size_t allocationCount() noexcept;
// The size of the largest single allocation the calling thread made since its last call (0 when
// none), so a test can tell that one thread never allocated more than a bound at once.
std::size_t takeLargestAllocationOfThisThread() noexcept;

// Watches the allocations of more than `bytes` that the thread named `threadName` makes,
// from now on: they are counted, and fail with std::bad_alloc when `failing`, as in a process out
// of memory; 0 bytes ends the watch. Set it while that thread allocates nothing large.
void watchLargeAllocations(std::string_view threadName, std::size_t bytes, bool failing) noexcept;
// The bytes of the watched allocations made so far.
std::size_t watchedAllocationBytes() noexcept;
// The bytes of the watched allocations (up to 64 live at once) that a thread other than the
// watched one freed.
std::size_t watchedBytesFreedElsewhere() noexcept;

// The whole pages inside the watched allocations (up to 64 live at once) freed so far, and how many
// of them were still held in memory as they were freed: pages given back to the kernel beforehand
// are not.
struct FreedPages {
    std::size_t pages = 0;
    std::size_t held = 0;
};
FreedPages watchedPagesFreed() noexcept;

// Makes the `ordinal`-th allocation (counted from 1) that the thread named `threadName` makes from
// now on fail with std::bad_alloc, once, as in a process that ran out of memory just then; 0 ends
// it. Every form of operator new counts, the nothrow ones returning null instead.
void failAllocation(std::string_view threadName, std::size_t ordinal) noexcept;
// Whether the allocation the last failAllocation() chose has failed (ending it keeps the answer).
bool allocationFailed() noexcept;
// The calling thread's name, as failAllocation() and watchLargeAllocations() compare it.
std::string currentThreadName();

}  // namespace testsupport
