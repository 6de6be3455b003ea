#pragma once

#include <cstddef>

namespace testsupport {

// Counts the PNG pictures this process decodes and can hold them at the start of their decoding,
// on whichever thread they decode: the program's own spng_decode_image (PngDecodeGate.cpp) stands
// in front of the library's, as AllocationCounter's operator new does for the standard one. Linked
// only into the programs that ask for it, never through the test support library.
//
// While a gate is closed, every PNG decode waits at its start until the gate opens; the main thread
// can wait until a given number of decodes are held there.
class PngDecodeGate {
public:
    // PNG decodes started in this process so far, held ones included.
    static std::size_t decodesStarted() noexcept;

    // Closes the gate: one gate at a time.
    PngDecodeGate();
    // Opens the gate.
    ~PngDecodeGate();
    PngDecodeGate(const PngDecodeGate&) = delete;
    PngDecodeGate& operator=(const PngDecodeGate&) = delete;

    // Blocks until `count` decodes wait at the gate, or until some seconds have passed so that a
    // decode that never comes fails the test instead of hanging it; whether they wait.
    bool waitUntilHeld(std::size_t count) const;
    // Lets the held decodes, and every later one, go on.
    void open();
};

}  // namespace testsupport
