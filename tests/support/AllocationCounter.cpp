/*
 * Replaces every global operator new and delete so that each allocation passes through count() and
 * each release through release(), with malloc, aligned_alloc and free underneath. count() tallies
 * every allocation, keeps the calling thread's largest, and throws for the one allocation that
 * failAllocation() chose. It also flags the named thread's allocations above the watch bound,
 * which allocate() then records in a fixed table of live blocks. When such a block is freed,
 * release() counts its whole and resident pages and notes whether another thread freed it. The
 * setters in testsupport switch their feature off first, reset its state and publish the new bound
 * or countdown last, and nothing on these paths allocates, as they run inside operator new itself.
 */
#include "support/AllocationCounter.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace {

// Counted with relaxed order, as readers need only the total and not any ordering against other
// memory.
std::atomic<std::size_t> gAllocations{0};
// Kept per thread, so it is written without a lock; takeLargestAllocationOfThisThread() reads it
// and clears it.
thread_local std::size_t tLargestAllocation = 0;

// The watch on large allocations: only allocations above the bound pay for reading the thread's name.
constexpr std::size_t THREAD_NAME_BYTES = 16;
// Guards both thread-name buffers and the live-block table; onThread() takes it too, so a name is
// never compared while a setter copies it.
std::mutex gWatchedThreadMutex;
char gWatchedThread[THREAD_NAME_BYTES] = {};
// 0 means no watch; watchLargeAllocations() stores it last with release order, so a thread that
// sees the new bound also sees the new name and the reset counters.
std::atomic<std::size_t> gWatchedAbove{0};
std::atomic<bool> gWatchedFail{false};
std::atomic<std::size_t> gWatchedBytes{0};

// The watched allocations not freed yet, so that the thread freeing each can be told: a few slots
// suffice, as only large blocks are watched, and filling them allocates nothing.
struct LiveBlock {
    void* memory = nullptr;
    std::size_t bytes = 0;
};
// When all 64 slots hold blocks, keepTrackOf() records no more, and later frees of blocks it did
// not record add nothing to the freed counters.
constexpr std::size_t LIVE_SLOTS = 64;
LiveBlock gLiveBlocks[LIVE_SLOTS];
// Lets release() skip the mutex and the table scan while no watched block is live.
std::atomic<std::size_t> gLiveCount{0};
std::atomic<std::size_t> gFreedElsewhereBytes{0};
std::atomic<std::size_t> gFreedPages{0};
std::atomic<std::size_t> gFreedPagesHeld{0};

// The one allocation made to fail: the countdown of the named thread's allocations until it.
char gFailingThread[THREAD_NAME_BYTES] = {};
// Lowered once for each allocation the failing thread makes; the allocation that takes it from 1
// to 0 throws, and 0 means no failure is pending.
std::atomic<std::size_t> gFailCountdown{0};
std::atomic<bool> gFailed{false};

bool onThread(const char* threadName) noexcept {
    char name[THREAD_NAME_BYTES] = {};
    // A thread whose name cannot be read never matches.
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return false;
    const std::lock_guard lock(gWatchedThreadMutex);
    return std::strcmp(name, threadName) == 0;
}

bool watched(std::size_t size) noexcept {
    const std::size_t above = gWatchedAbove.load(std::memory_order_acquire);
    // Checked before the name is read, so small allocations, and every allocation while nothing is
    // watched, cost one atomic load.
    if (above == 0 || size <= above) return false;
    return onThread(gWatchedThread);
}

void failWhenItsTurn() {
    if (gFailCountdown.load(std::memory_order_acquire) == 0 || !onThread(gFailingThread)) return;
    // Example: with ordinal 3, fetch_sub returns 3, 2 and then 1 on the thread's next three
    // allocations, and only the third throws; after that the countdown is 0 and the first check
    // returns at once. fetch_sub lowers and tests in one step, so only one allocation sees 1.
    if (gFailCountdown.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    gFailed.store(true, std::memory_order_release);
    throw std::bad_alloc();
}

// True when the allocation is watched and should be kept track of.
bool count(std::size_t size) {
    // Counted before any failure is thrown, so a failed allocation still adds to allocationCount()
    // and to the largest size.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size > tLargestAllocation) tLargestAllocation = size;
    // Throws before malloc is called, so a failed allocation never holds memory.
    failWhenItsTurn();
    if (!watched(size)) return false;
    // A failing watch throws before the bytes are added, so watchedAllocationBytes() counts no
    // allocation the watch refused.
    if (gWatchedFail.load(std::memory_order_relaxed)) throw std::bad_alloc();
    gWatchedBytes.fetch_add(size, std::memory_order_relaxed);
    return true;
}

void keepTrackOf(void* memory, std::size_t bytes) noexcept {
    const std::lock_guard lock(gWatchedThreadMutex);
    // Takes the first empty slot, and raises the count only once the slot is filled, under the
    // mutex.
    for (LiveBlock& block : gLiveBlocks) {
        if (block.memory) continue;
        block = LiveBlock{memory, bytes};
        gLiveCount.fetch_add(1, std::memory_order_release);
        return;
    }
}

// Counts the whole pages inside the block about to be freed, and those the process still holds
// (mincore), a bounded run of pages at a time so that nothing is allocated.
void countFreedPages(const void* memory, std::size_t bytes) noexcept {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    // Only pages wholly inside the block count: the start is rounded up to a page boundary and the
    // end rounded down. Example with 4096-byte pages: start 0x1010 and 10000 bytes give an end of
    // 0x3720, rounded down to 0x3000, and a first page at 0x2000, so one page.
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    constexpr std::size_t RUN_PAGES = 256;
    // A fixed stack buffer, so a large block is checked 256 pages per mincore call.
    unsigned char resident[RUN_PAGES];
    for (std::uintptr_t at = (start + page - 1) & ~(page - 1); at < end; at += RUN_PAGES * page) {
        const std::size_t pages = std::min<std::uintptr_t>(RUN_PAGES, (end - at) / page);
        // If mincore fails, the rest of the block is not counted.
        if (mincore(reinterpret_cast<void*>(at), pages * page, resident) != 0) return;
        // Bit 0 of each mincore entry tells whether that page is resident.
        const auto held = std::count_if(resident, resident + pages, [](unsigned char state) { return (state & 1) != 0; });
        gFreedPages.fetch_add(pages, std::memory_order_relaxed);
        gFreedPagesHeld.fetch_add(static_cast<std::size_t>(held), std::memory_order_relaxed);
    }
}

void release(void* memory) noexcept {
    // A null pointer, or a table with no live blocks, skips the lookup; free(nullptr) below then
    // does nothing.
    if (memory && gLiveCount.load(std::memory_order_acquire) != 0) {
        std::size_t bytes = 0;
        {
            const std::lock_guard lock(gWatchedThreadMutex);
            for (LiveBlock& block : gLiveBlocks) {
                if (block.memory != memory) continue;
                bytes = block.bytes;
                block = LiveBlock{};
                gLiveCount.fetch_sub(1, std::memory_order_release);
                break;
            }
        }
        // Pages are counted before free(), since free may hand them back to the system. bytes
        // stays 0 for a block not found in the table, so such frees add nothing.
        if (bytes != 0) countFreedPages(memory, bytes);
        if (bytes != 0 && !onThread(gWatchedThread)) gFreedElsewhereBytes.fetch_add(bytes, std::memory_order_relaxed);
    }
    std::free(memory);
}

void* allocate(std::size_t size) {
    const bool tracked = count(size);
    // A zero-byte request asks malloc for 1 byte, so operator new never returns null for it.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory) throw std::bad_alloc();
    if (tracked) keepTrackOf(memory, size);
    return memory;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    const bool tracked = count(size);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a multiple of the alignment: size 10 with alignment 64
    // rounds to 64, while size 0 rounds to 0 and is replaced by one alignment's worth.
    const std::size_t rounded = (size + align - 1) / align * align;
    void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (!memory) throw std::bad_alloc();
    // Records the requested size, not the rounded one, matching what count() added.
    if (tracked) keepTrackOf(memory, size);
    return memory;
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
    // Turned off first, so no allocation is watched against a half-copied name or half-reset
    // counters; the table of live blocks is not cleared.
    gWatchedAbove.store(0, std::memory_order_release);
    {
        const std::lock_guard lock(gWatchedThreadMutex);
        // Names are cut to 15 characters plus the terminator, the size of the buffers onThread()
        // compares.
        const std::size_t length = std::min(threadName.size(), THREAD_NAME_BYTES - 1);
        std::memcpy(gWatchedThread, threadName.data(), length);
        gWatchedThread[length] = '\0';
    }
    gWatchedFail.store(failing, std::memory_order_relaxed);
    gWatchedBytes.store(0, std::memory_order_relaxed);
    gFreedElsewhereBytes.store(0, std::memory_order_relaxed);
    gFreedPages.store(0, std::memory_order_relaxed);
    gFreedPagesHeld.store(0, std::memory_order_relaxed);
    gWatchedAbove.store(bytes, std::memory_order_release);
}

std::size_t watchedAllocationBytes() noexcept {
    return gWatchedBytes.load(std::memory_order_relaxed);
}

std::size_t watchedBytesFreedElsewhere() noexcept {
    return gFreedElsewhereBytes.load(std::memory_order_relaxed);
}

FreedPages watchedPagesFreed() noexcept {
    return FreedPages{gFreedPages.load(std::memory_order_relaxed), gFreedPagesHeld.load(std::memory_order_relaxed)};
}

void failAllocation(std::string_view threadName, std::size_t ordinal) noexcept {
    gFailCountdown.store(0, std::memory_order_release);
    {
        const std::lock_guard lock(gWatchedThreadMutex);
        const std::size_t length = std::min(threadName.size(), THREAD_NAME_BYTES - 1);
        std::memcpy(gFailingThread, threadName.data(), length);
        gFailingThread[length] = '\0';
    }
    // Ordinal 0 leaves the countdown at 0 and gFailed untouched, so allocationFailed() keeps its
    // last answer.
    if (ordinal == 0) return;
    // Cleared before the countdown is published, so a failure under the new countdown is never
    // overwritten by this reset.
    gFailed.store(false, std::memory_order_release);
    gFailCountdown.store(ordinal, std::memory_order_release);
}

bool allocationFailed() noexcept {
    return gFailed.load(std::memory_order_acquire);
}

std::string currentThreadName() {
    char name[THREAD_NAME_BYTES] = {};
    // If the name cannot be read, the buffer stays zeroed and an empty string is returned.
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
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

// allocate() throws std::bad_alloc both for a chosen or watched failure and when malloc fails;
// either way this form returns null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Delegates to the nothrow scalar form and shares its counting and failure handling.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}

// Every delete form below ignores its size and alignment and calls release(), since free() takes
// memory from both malloc and aligned_alloc.
void operator delete(void* memory) noexcept {
    release(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept {
    release(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}

void operator delete[](void* memory) noexcept {
    release(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    release(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept {
    release(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}
