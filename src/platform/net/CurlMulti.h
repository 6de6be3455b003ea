#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class HttpTransfer;

// The one libcurl multi handle of the process, driven from the run loop: while any transfer is
// registered, a timer runs once per turn, lets libcurl move every transfer on without blocking,
// ends those past their total timeout on the installed Clock, marks the finished ones, and then
// tells each transfer under way that it may have news. No thread of ours is involved (libcurl
// resolves names on threads of its own, so a slow resolver never holds up a turn); everything
// happens on the main thread, never inside the call that added the transfer.
//
// At most MAX_IN_FLIGHT transfers are under way at once; later ones wait and start in the order
// they were added as earlier ones finish. At most MAX_WAITING may wait: a transfer added beyond
// that is refused. One step of all transfers receives at most TURN_RECEIVE_BYTES of replies, their
// header lines and bodies together (a larger first delivery from libcurl is taken alone), so that no
// turn is held up by a fast server: a transfer with more to take pauses until the next step. Each
// delivery of data counts as at least DELIVERY_BYTES, since libcurl's work for one (reading, parsing
// a header line or a chunk, calling back) costs as much as that many bytes of a plain body whatever
// its size: a reply of one-byte chunks or of endless tiny header lines takes no longer a step than
// a plain one.
class CurlMulti {
public:
    static constexpr std::size_t MAX_IN_FLIGHT = 8;
    static constexpr std::size_t MAX_WAITING = 64;
    static constexpr std::size_t TURN_RECEIVE_BYTES = 256 * 1024;
    static constexpr std::size_t DELIVERY_BYTES = 1024;

    CurlMulti() = delete;

    // Registers a transfer whose easy handle is ready; returns the id that unregisters it, or 0
    // when MAX_WAITING transfers are already waiting (the transfer is not registered).
    static std::uint64_t add(HttpTransfer& transfer);
    // Stops the transfer at once, under way or waiting; unknown ids are ignored. Safe while news
    // is being delivered.
    static void remove(std::uint64_t id) noexcept;

    // One step of every transfer, as the run loop's timer runs it; does nothing when no transfer
    // is registered.
    static void poll();

    // Takes a delivery of `bytes` (at least DELIVERY_BYTES) from what the current step may still
    // receive; false when it does not fit, and then the transfer should pause.
    static bool takeStepAllowance(std::size_t bytes) noexcept;

private:
    static void resumePaused();
    static void startWaiting();
    static void endOverdue();
    static void readFinished();
    static void deliverNews();
    static void keepPolling();
};

}  // namespace platform
