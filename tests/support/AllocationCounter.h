#pragma once

#include <cstddef>
#include <string_view>

// Counts every call of the global operator new in this process (the counting replacement lives in
// AllocationCounter.cpp), so a benchmark or test can tell how many allocations a piece of work made,
// and can make one thread's large allocations fail on demand. Linked only into the programs that ask for it, never through the test support library.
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

}  // namespace testsupport
