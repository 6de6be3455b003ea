#include "platform/app/ProcessHeapPolicy.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::uintptr_t HUGE_PAGE = 2 * 1024 * 1024;
// The largest block the heap may serve (glibc's limit); larger ones still get mappings of their own.
constexpr int LARGEST_HEAP_BLOCK = 32 * 1024 * 1024;
// How far the heap grows ahead each time it must grow.
constexpr int HEAP_GROWTH = 256 * 1024 * 1024;

std::uintptr_t heapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

void ProcessHeapPolicy::useOneGlibcHeapInHugePages() noexcept {
    // Every thread allocates from the one heap: a picture decoded on a worker and freed once
    // uploaded leaves its memory for the next block, wherever it is taken.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    mallopt(M_TOP_PAD, HEAP_GROWTH);
    // Freed memory at the heap's end is kept: a heap given back and grown again loses its marking.
    mallopt(M_TRIM_THRESHOLD, 2 * HEAP_GROWTH);
    const std::uintptr_t before = heapEnd();
    // A block larger than the heap's free end makes it grow now, by the block and the growth ahead.
    void* volatile grown = std::malloc(8 * HUGE_PAGE);
    std::free(grown);
    const std::uintptr_t start = (before + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t end = heapEnd() & ~(HUGE_PAGE - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace platform
