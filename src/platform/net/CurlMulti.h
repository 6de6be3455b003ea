#pragma once

#include <cstdint>

namespace platform {

class HttpTransfer;

// The one libcurl multi handle of the process, driven from the run loop: while any transfer is
// registered, a timer runs once per turn, lets libcurl move every transfer on without blocking,
// marks the finished ones, and then tells each registered transfer that it may have news. No
// thread is involved; everything happens on the main thread, never inside the call that added the
// transfer.
class CurlMulti {
public:
    CurlMulti() = delete;

    // Registers a transfer whose easy handle is ready; returns the id that unregisters it.
    static std::uint64_t add(HttpTransfer& transfer);
    // Stops the transfer at once; unknown ids are ignored. Safe while news is being delivered.
    static void remove(std::uint64_t id) noexcept;

private:
    static void poll();
    static void keepPolling();
};

}  // namespace platform
