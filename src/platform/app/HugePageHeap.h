#pragma once

namespace platform {

// Puts the process's large buffers (decoded pictures, the GL driver's textures, frame buffers and
// its per-frame scenes) in transparent huge pages. A launch touches some hundred megabytes of
// fresh memory; taken 4 KiB at a time, that is tens of thousands of page faults, a large part of a
// launch on a virtual machine, and buffers mapped and unmapped every frame fault again each time.
// Large blocks are taken from the heap instead of mappings of their own, every thread takes them
// from the one heap, the heap grows far ahead in one step and is marked for huge pages, and what
// is freed stays in the heap for the next block rather than going back to the system.
//
// Call first thing in main, before any thread starts. Under an allocator of its own (the
// sanitizers) it changes nothing.
class HugePageHeap {
public:
    HugePageHeap() = delete;

    static void prepare() noexcept;
};

}  // namespace platform
