#include "support/AllocationCounter.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

std::atomic<std::size_t> gAllocations{0};
thread_local std::size_t tLargestAllocation = 0;

// The watch on large allocations: only allocations above the bound pay for reading the thread's name.
constexpr std::size_t THREAD_NAME_BYTES = 16;
std::mutex gWatchedThreadMutex;
char gWatchedThread[THREAD_NAME_BYTES] = {};
std::atomic<std::size_t> gWatchedAbove{0};
std::atomic<bool> gWatchedFail{false};
std::atomic<std::size_t> gWatchedBytes{0};

bool watched(std::size_t size) noexcept {
    const std::size_t above = gWatchedAbove.load(std::memory_order_acquire);
    if (above == 0 || size <= above) return false;
    char name[THREAD_NAME_BYTES] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return false;
    const std::lock_guard lock(gWatchedThreadMutex);
    return std::strcmp(name, gWatchedThread) == 0;
}

void count(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size > tLargestAllocation) tLargestAllocation = size;
    if (!watched(size)) return;
    if (gWatchedFail.load(std::memory_order_relaxed)) throw std::bad_alloc();
    gWatchedBytes.fetch_add(size, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    count(size);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    count(size);
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return memory;
    throw std::bad_alloc();
}

}  // namespace

namespace testsupport {

std::size_t allocationCount() noexcept {
    return gAllocations.load(std::memory_order_relaxed);
}

std::size_t takeLargestAllocationOfThisThread() noexcept {
    const std::size_t largest = tLargestAllocation;
    tLargestAllocation = 0;
    return largest;
}

void watchLargeAllocations(std::string_view threadName, std::size_t bytes, bool failing) noexcept {
    gWatchedAbove.store(0, std::memory_order_release);
    {
        const std::lock_guard lock(gWatchedThreadMutex);
        const std::size_t length = std::min(threadName.size(), THREAD_NAME_BYTES - 1);
        std::memcpy(gWatchedThread, threadName.data(), length);
        gWatchedThread[length] = '\0';
    }
    gWatchedFail.store(failing, std::memory_order_relaxed);
    gWatchedBytes.store(0, std::memory_order_relaxed);
    gWatchedAbove.store(bytes, std::memory_order_release);
}

std::size_t watchedAllocationBytes() noexcept {
    return gWatchedBytes.load(std::memory_order_relaxed);
}

}  // namespace testsupport

// Every form is replaced, so that memory from any of them is released by the matching delete below
// (a library allocating with the nothrow form and freeing with plain delete stays consistent).
void* operator new(std::size_t size) {
    return allocate(size);
}

void* operator new[](std::size_t size) {
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
