#pragma once

#include <optional>

namespace platform {

// How long ago the process was spawned, as the process that spawned it sees it: the parent puts
// its steady clock's reading (std::chrono::steady_clock, CLOCK_MONOTONIC on Linux, which every
// process of the machine shares) in nanoseconds in the environment variable SPAWNED_AT just before
// it spawns, so that the figure covers loading the program and its libraries too.
class LaunchStopwatch {
public:
    static constexpr const char* SPAWNED_AT = "QM_SPAWNED_AT_NS";

    LaunchStopwatch() = delete;

    // Milliseconds from the spawn until now; nullopt when the variable is missing or not a whole
    // number of nanoseconds.
    static std::optional<double> millisecondsSinceSpawn();
};

}  // namespace platform
