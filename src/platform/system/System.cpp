#include "platform/system/System.h"

#include <unistd.h>

#include <fstream>
#include <utility>

namespace platform {

namespace {

System::MemoryProvider& memoryProvider() {
    static System::MemoryProvider provider;
    return provider;
}

// The resident pages of this process (the second figure of /proc/self/statm) in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double totalPages = 0.0;
    double residentPages = 0.0;
    if (!(statm >> totalPages >> residentPages)) return 0.0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    return residentPages * static_cast<double>(pageSize > 0 ? pageSize : 4096);
}

}  // namespace

double System::totalMemory() { return memoryProvider() ? memoryProvider()() : residentBytes(); }

void System::setTotalMemoryProvider(MemoryProvider provider) { memoryProvider() = std::move(provider); }

}  // namespace platform
