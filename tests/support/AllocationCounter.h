#pragma once

#include <cstddef>

// Counts every call of the global operator new in this process (the counting replacement lives in
// AllocationCounter.cpp), so a benchmark or test can tell how many allocations a piece of work made.
// Linked only into the programs that ask for it, never through the test support library.
namespace testsupport {

std::size_t allocationCount() noexcept;
// The size of the largest single allocation the calling thread made since its last call (0 when
// none), so a test can tell that one thread never allocated more than a bound at once.
std::size_t takeLargestAllocationOfThisThread() noexcept;

}  // namespace testsupport
