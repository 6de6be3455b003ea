/*
 * Each block is operator new memory with a HEADER_BYTES size header in front of it; callers get
 * the address just past the header, and release() and reallocate() step back by the same amount.
 * Every path that gives null for lack of room goes through noRoom(), which counts it for
 * failures().
 */
#include "platform/net/CurlAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace platform {

namespace {

// Each block starts with its size, which reallocate() needs; the header keeps the block aligned as
// malloc's are.
constexpr std::size_t HEADER_BYTES = alignof(std::max_align_t);

// Relaxed ordering is enough: the counter orders no other memory, and libcurl may allocate on any
// thread.
std::atomic<std::uint64_t> gFailures{0};

void* noRoom() noexcept {
    gFailures.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

std::size_t sizeOf(void* block) noexcept {
    std::size_t bytes = 0;
    std::memcpy(&bytes, static_cast<char*>(block) - HEADER_BYTES, sizeof bytes);
    return bytes;
}

}  // namespace

void* CurlAllocator::allocate(std::size_t bytes) noexcept {
    // Guards HEADER_BYTES + bytes against wrapping to a small request.
    if (bytes > std::numeric_limits<std::size_t>::max() - HEADER_BYTES) return noRoom();
    void* start = ::operator new(HEADER_BYTES + bytes, std::nothrow);
    if (!start) return noRoom();
    // Stores the requested size, not the block's, so sizeOf() gives back exactly what the caller
    // asked for.
    std::memcpy(start, &bytes, sizeof bytes);
    return static_cast<char*>(start) + HEADER_BYTES;
}

void CurlAllocator::release(void* block) noexcept {
    // As with free(), a null block is ignored.
    if (block) ::operator delete(static_cast<char*>(block) - HEADER_BYTES);
}

// As realloc: without room, the block stays as it was.
void* CurlAllocator::reallocate(void* block, std::size_t bytes) noexcept {
    if (!block) return allocate(bytes);
    void* moved = allocate(bytes);
    // Failure leaves the old block untouched and still owned by the caller.
    if (!moved) return nullptr;
    // Copies the smaller of the two sizes: growing 10 bytes to 50 copies 10, shrinking 50 to 10
    // copies 10.
    std::memcpy(moved, block, std::min(bytes, sizeOf(block)));
    release(block);
    return moved;
}

char* CurlAllocator::duplicate(const char* text) noexcept {
    // The count includes the terminating zero, so the copy is terminated too.
    const std::size_t bytes = std::strlen(text) + 1;
    void* copy = allocate(bytes);
    if (copy) std::memcpy(copy, text, bytes);
    return static_cast<char*>(copy);
}

void* CurlAllocator::allocateZeroed(std::size_t count, std::size_t bytes) noexcept {
    // Refuses a count * bytes that would wrap; bytes 0 skips the division and asks allocate() for
    // a zero-byte block.
    if (bytes != 0 && count > std::numeric_limits<std::size_t>::max() / bytes) return noRoom();
    void* block = allocate(count * bytes);
    if (block) std::memset(block, 0, count * bytes);
    return block;
}

std::uint64_t CurlAllocator::failures() noexcept { return gFailures.load(std::memory_order_relaxed); }

}  // namespace platform
