#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/net/CurlMulti.h"

namespace platform {

class HttpLoad;

// The main thread's share of the network work, driven from the run loop: while any HttpLoad is
// open, a timer runs once per turn, lets each load take what the network thread finished for it,
// ends the loads past their total timeout on the Clock of real time, and tells each load that it may
// have news. A turn's share, TURN_RECEIVE_BYTES, counts the body bytes and the bytes of the heads
// (names, values and URL) taken across all loads; a head comes whole, so a turn that takes heads
// may pass the share by them (each at most HttpTransfer::HEADER_LIMIT), and no body byte is taken
// once the share is spent. The first load served is the one after the load that spent the last of
// the previous turn's share. The network thread starts transfers in the order they were added as
// places free up, so the first CurlMulti::MAX_IN_FLIGHT loads open are those under way: their total
// timeouts run from the moment they are counted so. Taking a body's bytes only counts them: the
// body stays in the buffer the network thread grew until the load ends, so no shape or size of
// reply costs a turn more than its share of bookkeeping. Everything happens on later turns, never
// inside the call that added the load.
//
// At most MAX_OPEN loads are open at once (CurlMulti's places under way and waiting): a load added
// beyond them is refused. Main thread only.
class HttpHandOver {
public:
    static constexpr std::size_t TURN_RECEIVE_BYTES = 256 * 1024;
    static constexpr std::size_t MAX_OPEN = CurlMulti::MAX_IN_FLIGHT + CurlMulti::MAX_WAITING;

    HttpHandOver() = delete;

    // Registers a load; returns the id that unregisters it, or 0 when MAX_OPEN loads are open.
    // std::bad_alloc, with nothing registered, when there is no room for it.
    static std::uint64_t add(HttpLoad& load);
    // Unknown ids are ignored. Safe while news is being delivered.
    static void remove(std::uint64_t id) noexcept;

    // One turn's hand-over, as the run loop's timer runs it; does nothing when no load is open.
    static void poll();

private:
    static void startTimeouts();
    static void keepPolling();
};

}  // namespace platform
