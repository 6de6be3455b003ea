#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {

// How the network thread grows the body of a reply of unknown length (HttpExchange): as a buffer
// grows on its own, to twice its room, but a large buffer's outgrown room gives its pages back to
// the kernel a slice at a time before it is freed. Freeing it at once would unmap hundreds of
// megabytes in one call (about 170 ms a GiB), which holds the process's address space all that
// while, and any thread that maps or unmaps memory meanwhile, the main thread among them, waits that
// long; a slice holds it for a few milliseconds at most. A smaller buffer is freed plainly. What
// gives pages back is the caller's (giveBackToKernel() in the game), so that tests can see the
// slices.
class BodyGrowth {
public:
    // A buffer with at least this much room is let go a slice at a time when it grows.
    static constexpr std::size_t LARGE_BUFFER_BYTES = 32u << 20;
    // The most one call gives back.
    static constexpr std::size_t RELEASE_SLICE_BYTES = 8u << 20;

    BodyGrowth() = delete;

    // Gives the pages of [at, at + length) (whole pages) back to the kernel: madvise(MADV_DONTNEED).
    // What they held reads as zeros after.
    static void giveBackToKernel(void* at, std::size_t length) noexcept;

    // Appends to the buffer (a std::vector of bytes or a std::string), growing a large one to twice
    // its room (or what the bytes need) with its old room given back, before it is freed, through
    // `giveBack(void* at, std::size_t length)`, a slice at a time. Throws what the buffer throws
    // when it cannot grow; the buffer is then as it was.
    template <class Buffer, class GiveBack>
    static void append(Buffer& buffer, const char* data, std::size_t length, GiveBack&& giveBack) {
        if (buffer.capacity() < LARGE_BUFFER_BYTES || length <= buffer.capacity() - buffer.size()) {
            buffer.insert(buffer.end(), data, data + length);
            return;
        }
        Buffer grown;
        grown.reserve(std::max(2 * buffer.capacity(), buffer.size() + length));
        grown.insert(grown.end(), buffer.begin(), buffer.end());
        grown.insert(grown.end(), data, data + length);
        releasePages(buffer.data(), buffer.capacity(), giveBack);
        buffer.swap(grown);
    }

    // Gives the whole pages inside the room [data, data + capacity) back through `giveBack`, in
    // order, at most RELEASE_SLICE_BYTES a call.
    template <class GiveBack>
    static void releasePages(const void* data, std::size_t capacity, GiveBack&& giveBack) noexcept {
        const std::uintptr_t page = pageBytes();
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t end = (start + capacity) & ~(page - 1);
        for (std::uintptr_t at = (start + page - 1) & ~(page - 1); at < end; at += RELEASE_SLICE_BYTES) {
            const auto slice = static_cast<std::size_t>(std::min<std::uintptr_t>(RELEASE_SLICE_BYTES, end - at));
            giveBack(reinterpret_cast<void*>(at), slice);
        }
    }

private:
    static std::uintptr_t pageBytes() noexcept;
};

}  // namespace platform
