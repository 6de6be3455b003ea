#pragma once

// What the system tells of a thread of this process, for tests that act on another thread only once
// it is where they need it: asleep in a wait, or inside a signal's handler.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace apptest {

struct ThreadLook {
    // 'R' running or ready to run, 'S' asleep in a wait that a signal ends, 'D' in one it does not...
    char state = '\0';
    // The signals the thread blocks: bit n - 1 for signal n.
    std::uint64_t blocked = 0;
};

// What /proc tells of this process's thread `thread` (a gettid()); nothing when it cannot be read.
inline std::optional<ThreadLook> lookAtThread(pid_t thread) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    ThreadLook look;
    bool blockedRead = false;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:")) {
            const std::size_t state = line.find_first_not_of(" \t", 6);
            if (state != std::string::npos) look.state = line[state];
        } else if (line.starts_with("SigBlk:")) {
            look.blocked = std::stoull(line.substr(7), nullptr, 16);
            blockedRead = true;
        }
    }
    if (look.state == '\0' || !blockedRead) return std::nullopt;
    return look;
}

// Returns once `thread` is seen asleep; false when it cannot be looked at. For a thread whose next
// sleep is known to be the wait a test needs it in (it runs nothing else that sleeps until then).
inline bool awaitAsleep(pid_t thread) {
    for (;;) {
        const std::optional<ThreadLook> look = lookAtThread(thread);
        if (!look) return false;
        if (look->state == 'S') return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

}  // namespace apptest
