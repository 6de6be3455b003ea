#pragma once

namespace platform {

// Sets the memory allocator's policy for the whole process, every thread and library in it: one
// heap that all threads take from, large blocks served from that heap instead of mappings of their
// own, the heap grown far ahead in one step and never given back, and its memory marked for
// transparent huge pages. It relies on glibc's allocator: mallopt's settings, and a main heap that is
// one contiguous range grown at the program break (sbrk), which is what gets marked. Under another
// allocator (the sanitizers') it changes nothing.
//
// Why: the process's large buffers (decoded pictures, the GL driver's textures, frame buffers and
// its per-frame scenes) then sit in huge pages. A launch touches some hundred megabytes of fresh
// memory; taken 4 KiB at a time, that is tens of thousands of page faults, a large part of a launch
// on a virtual machine, and buffers mapped and unmapped every frame fault again each time. A picture
// decoded on a worker and freed once uploaded leaves its memory for the next block, on any thread.
//
// For programs only (the game, the launch floor): call it first thing in main, before any thread
// starts. A library never calls it.
class ProcessHeapPolicy {
public:
    ProcessHeapPolicy() = delete;

    static void useOneGlibcHeapInHugePages() noexcept;
};

}  // namespace platform
