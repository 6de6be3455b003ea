#pragma once

#include <vector>

// Every swap interval asked of SDL by this process: the replacement of SDL_GL_SetSwapInterval in
// SwapIntervals.cpp notes the interval and whether SDL granted it, then answers as SDL did. Linked
// only into the programs that ask for it, never through the test support library.
namespace testsupport {

struct SwapIntervalAsked {
    int interval;
    bool granted;

    bool operator==(const SwapIntervalAsked&) const = default;
};

// The swap intervals asked since the last call, oldest first.
std::vector<SwapIntervalAsked> takeSwapIntervalsAsked();

}  // namespace testsupport
