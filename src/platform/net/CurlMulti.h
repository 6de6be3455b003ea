#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>

#include "platform/net/CurlLibrary.h"

namespace platform {

class HttpExchange;
class HttpTransfer;

// The one libcurl multi handle of the process, owned and driven by the network thread
// (NetworkThread): it moves every transfer on, tells each finished one how it ended and frees it.
// At most MAX_IN_FLIGHT transfers are under way at once; later ones wait and start in the order they
// were added as earlier ones finish. HttpHandOver lets no more than MAX_WAITING wait. libcurl
// resolves names on threads of its own. Network thread only, but for wakeUp().
class CurlMulti {
public:
    static constexpr std::size_t MAX_IN_FLIGHT = 8;
    static constexpr std::size_t MAX_WAITING = 64;

    CurlMulti();
    // Frees every transfer left, telling each that it was cut off.
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // std::bad_alloc, the transfer freed, when there is no room to keep it.
    void add(std::unique_ptr<HttpTransfer> transfer);
    // Frees the transfer of `exchange`, under way or waiting; unknown ones are ignored.
    void cancel(const HttpExchange* exchange) noexcept;
    // Goes on with the transfer of `exchange` its write callback paused; unknown ones are ignored.
    void resume(const HttpExchange* exchange);
    // Moves every transfer on without blocking, ends the finished ones and starts waiting ones.
    void step();
    // Blocks until a transfer has news, libcurl's next timeout, wakeUp() or `milliseconds`.
    void wait(int milliseconds);
    // Ends a wait() at once; from any thread.
    void wakeUp() noexcept;

private:
    struct Entry {
        std::unique_ptr<HttpTransfer> transfer;
        // In the multi handle: started and not yet finished.
        bool inFlight = false;
    };

    void startWaiting();
    void readFinished();
    void end(const HttpExchange* exchange, CURLcode result);
    void drop(std::map<const HttpExchange*, Entry>::iterator found) noexcept;

    CURLM* mMulti;
    std::map<const HttpExchange*, Entry> mTransfers;
    std::deque<const HttpExchange*> mWaiting;
    std::size_t mInFlight = 0;
};

}  // namespace platform
