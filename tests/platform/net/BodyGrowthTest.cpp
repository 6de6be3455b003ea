// How the network thread grows a body of unknown length, with what gives pages back recorded
// instead of done: the room a large body outgrew goes back to the kernel in slices of at most
// 8 MiB that cover it whole, before it is freed; a smaller one is freed plainly.
#include "platform/net/BodyGrowth.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::BodyGrowth;

// The limits the network thread keeps, written out here so that a change of the class's constants
// fails the test as much as a change of its code.
constexpr std::size_t MIB = 1u << 20;
constexpr std::size_t LARGE_BUFFER = 32 * MIB;
constexpr std::size_t LARGEST_SLICE = 8 * MIB;

// One call that gave pages back.
struct GivenBack {
    std::uintptr_t at;
    std::size_t length;
};

// Records the calls instead of giving anything back.
struct GiveBackRecorder {
    std::vector<GivenBack> calls;

    auto giveBack() {
        return [this](void* at, std::size_t length) { calls.push_back({reinterpret_cast<std::uintptr_t>(at), length}); };
    }
};

std::uintptr_t pageBytes() { return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)); }

// The calls gave back, in order, slices of whole pages of at most 8 MiB, one after the other, from
// the first whole page of the room [start, start + capacity) to the end of its last whole page.
void expectGivenBackInSlicesWhole(const std::vector<GivenBack>& calls, std::uintptr_t start, std::size_t capacity,
                                  const std::string& name) {
    const std::uintptr_t page = pageBytes();
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + capacity) / page * page;
    ASSERT_FALSE(calls.empty()) << name << ": the outgrown room was not given back at all";
    EXPECT_GE(calls.size(), (end - first + LARGEST_SLICE - 1) / LARGEST_SLICE)
        << name << ": the outgrown room was given back in fewer calls than slices of 8 MiB allow";
    std::uintptr_t next = first;
    for (std::size_t call = 0; call < calls.size(); ++call) {
        const GivenBack& each = calls[call];
        EXPECT_LE(each.length, LARGEST_SLICE) << name << ": call " << call << " gave back " << each.length
                                              << " bytes at once, more than 8 MiB";
        EXPECT_GT(each.length, 0u) << name << ": call " << call << " gave back nothing";
        EXPECT_EQ(each.at % page, 0u) << name << ": call " << call << " starts inside a page";
        EXPECT_EQ(each.at, next) << name << ": call " << call << " does not start where the one before ended";
        next = each.at + each.length;
    }
    EXPECT_EQ(next, end) << name << ": the slices end " << static_cast<std::intptr_t>(next - end)
                         << " bytes away from the room's last whole page";
}

// A buffer of the kind the body is kept in, filled to `size` bytes of `capacity` room.
template <class Buffer>
Buffer filledBuffer(std::size_t capacity, std::size_t size) {
    Buffer buffer;
    buffer.reserve(capacity);
    buffer.resize(size, 'q');
    return buffer;
}

// What growing a body of this kind to take `appended` more bytes does with the outgrown room.
template <class Buffer>
void checkGrowth(const std::string& kind) {
    const struct {
        const char* name;
        std::size_t capacity;
        std::size_t size;
        std::size_t appended;
        // Whether the buffer grows into a new room, the old one let go a slice at a time.
        bool sliced;
    } cases[] = {
        {"a full buffer of 32 MiB", LARGE_BUFFER, LARGE_BUFFER, 1, true},
        {"a full buffer of 37 MiB and 123 bytes", 37 * MIB + 123, 37 * MIB + 123, 4096, true},
        {"a buffer of 40 MiB with less room left than the bytes", 40 * MIB, 40 * MIB - 10, 100, true},
        {"a buffer of 33 MiB that more than doubles", 33 * MIB, 33 * MIB, 40 * MIB, true},
        {"a full buffer a page short of 32 MiB", LARGE_BUFFER - 4096, LARGE_BUFFER - 4096, 1, false},
        {"a full buffer of 1 MiB", MIB, MIB, 100, false},
        {"a buffer of 40 MiB with room for the bytes", 40 * MIB, 20 * MIB, 100, false},
    };
    for (const auto& each : cases) {
        const std::string name = kind + ", " + each.name;
        Buffer buffer = filledBuffer<Buffer>(each.capacity, each.size);
        const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::size_t capacity = buffer.capacity();
        const std::string appended(each.appended, 'z');
        GiveBackRecorder recorder;
        BodyGrowth::append(buffer, appended.data(), appended.size(), recorder.giveBack());

        ASSERT_EQ(buffer.size(), each.size + each.appended) << name;
        EXPECT_EQ(buffer[0], 'q') << name << ": the body's first byte";
        EXPECT_EQ(buffer[each.size - 1], 'q') << name << ": the body's last byte before the new ones";
        EXPECT_EQ(buffer[each.size], 'z') << name << ": the first new byte";
        EXPECT_EQ(buffer.back(), 'z') << name << ": the last new byte";
        if (each.sliced) {
            EXPECT_GE(buffer.capacity(), 2 * capacity) << name << ": a large body grows to twice its room";
            expectGivenBackInSlicesWhole(recorder.calls, start, capacity, name);
        } else {
            EXPECT_TRUE(recorder.calls.empty()) << name << ": a buffer freed plainly (or kept) gave back "
                                                << recorder.calls.size() << " slices";
        }
    }
}

TEST(BodyGrowth, TheRoomALargeBodyOfBytesOutgrewIsGivenBackInSlicesOfAtMost8MiBCoveringItWhole) {
    checkGrowth<std::vector<std::uint8_t>>("bytes");
}

TEST(BodyGrowth, TheRoomALargeBodyOfTextOutgrewIsGivenBackInSlicesOfAtMost8MiBCoveringItWhole) {
    checkGrowth<std::string>("text");
}

// A room that starts and ends inside pages: only the whole pages inside it are given back, every
// one of them, in slices of at most 8 MiB.
TEST(BodyGrowth, OnlyAndAllTheWholePagesInsideTheRoomAreGivenBack) {
    const std::uintptr_t page = pageBytes();
    const struct {
        const char* name;
        std::uintptr_t start;
        std::size_t capacity;
    } rooms[] = {
        {"from a page's start, 8 MiB", 100 * page, 8 * MIB},
        {"from inside a page, 50 MiB and some bytes", 100 * page + 17, 50 * MIB + 300},
        {"from a page's start, 24 MiB and a page", 100 * page, 24 * MIB + page},
        {"inside one page", 100 * page + 1, static_cast<std::size_t>(page - 2)},
    };
    for (const auto& room : rooms) {
        GiveBackRecorder recorder;
        BodyGrowth::releasePages(reinterpret_cast<const void*>(room.start), room.capacity, recorder.giveBack());
        const std::uintptr_t first = (room.start + page - 1) / page * page;
        const std::uintptr_t end = (room.start + room.capacity) / page * page;
        if (end <= first) {
            EXPECT_TRUE(recorder.calls.empty()) << room.name << ": a room without a whole page gave some back";
            continue;
        }
        expectGivenBackInSlicesWhole(recorder.calls, room.start, room.capacity, room.name);
    }
}

// What the game gives pages back with: the kernel takes them, and they read as zeros after.
TEST(BodyGrowth, TheKernelTakesThePagesGivenBack) {
    const std::size_t page = static_cast<std::size_t>(pageBytes());
    constexpr std::size_t PAGES = 4;
    void* mapped = mmap(nullptr, PAGES * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    for (std::size_t at = 0; at < PAGES * page; ++at) bytes[at] = 0xA5;
    BodyGrowth::giveBackToKernel(bytes + page, 2 * page);
    EXPECT_EQ(bytes[0], 0xA5) << "a page before the ones given back";
    EXPECT_EQ(bytes[page], 0) << "the first page given back";
    EXPECT_EQ(bytes[3 * page - 1], 0) << "the last page given back";
    EXPECT_EQ(bytes[3 * page], 0xA5) << "a page after the ones given back";
    munmap(mapped, PAGES * page);
}

}  // namespace
