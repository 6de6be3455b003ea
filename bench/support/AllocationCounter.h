#pragma once

#include <cstddef>

// Counts every call of the global operator new in this process (the counting replacement lives in
// AllocationCounter.cpp), so a benchmark can report how many allocations a piece of work made.
namespace benchsupport {

std::size_t allocationCount() noexcept;

}  // namespace benchsupport
