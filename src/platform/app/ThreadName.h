#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The name of a thread the platform starts, as `top -H`, a debugger and /proc show it, so that each
// of them can be told apart from the main thread ("quartzmeadow") and from the others.
class ThreadName {
public:
    // The kernel keeps this many bytes of a name; longer names are cut.
    static constexpr std::size_t MAX_BYTES = 15;

    ThreadName() = delete;

    // Names the calling thread.
    static void set(std::string_view name) noexcept;
};

}  // namespace platform
