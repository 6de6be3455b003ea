#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/net/CurlMulti.h"

namespace platform {

class HttpLoad;

// The main thread's share of the network work, driven from the run loop: while any HttpLoad is
// open, a timer runs once per turn, lets each load take what the network thread finished for it
// (at most TURN_RECEIVE_BYTES of bodies and heads across all loads, the first load served being
// the one after the load that spent the last of the previous turn's share), ends the loads past
// their total timeout on the installed Clock, and tells each load that it may have news. The
// network thread starts transfers in the order they were added as places free up, so the first
// CurlMulti::MAX_IN_FLIGHT loads open are those under way: their total timeouts run from the moment
// they are counted so. The main
// thread only copies what is handed over, so no shape of reply costs it more than a copy of its
// share. Everything happens on later turns, never inside the call that added the load.
//
// At most MAX_OPEN loads are open at once (CurlMulti's places under way and waiting): a load added
// beyond them is refused. Main thread only.
class HttpHandOver {
public:
    static constexpr std::size_t TURN_RECEIVE_BYTES = 256 * 1024;
    static constexpr std::size_t MAX_OPEN = CurlMulti::MAX_IN_FLIGHT + CurlMulti::MAX_WAITING;

    HttpHandOver() = delete;

    // Registers a load; returns the id that unregisters it, or 0 when MAX_OPEN loads are open.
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
