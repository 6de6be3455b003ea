#pragma once

#include <functional>

namespace platform {

// What the runtime reports about the process as a whole. Main thread only.
class System {
public:
    // Reports a memory figure in bytes.
    using MemoryProvider = std::function<double()>;

    System() = delete;

    // The memory the process holds, in bytes: its resident set (0 when it cannot be read).
    static double totalMemory();
    // Replaces the figure totalMemory reports (tests); an empty provider restores the process's.
    static void setTotalMemoryProvider(MemoryProvider provider);
};

}  // namespace platform
