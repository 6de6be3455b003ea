#pragma once

#include <memory>

namespace platform {

class HttpExchange;

// The platform's one network thread, named "qm-network". It starts on the turn after the first HTTP
// request, loads libcurl (CurlLibrary), owns the CurlMulti and every HttpTransfer, and does all of
// libcurl's work: connecting, reading, parsing heads, applying each request's limits. When libcurl
// cannot be loaded, the thread ends at once and every request of the process fails on a later
// turn, carrying the reason (HttpExchange::Ending::networkOff). The main thread speaks to it only
// through messages (a queue behind a mutex, and curl_multi_wakeup to end the thread's wait), and
// takes the results from each exchange's HttpExchange. New requests wake it on the next turn, all
// of a turn's at once; cancelling and resuming wake it at once. A request for which there is no
// room (its message, its transfer, the thread itself) fails on a later turn; no allocation failure
// ends the thread or the process.
//
// stop() stops and joins the thread within milliseconds, even while a server hangs mid-reply; the
// transfers it still held, and the requests queued for a thread not started yet, end cut off (their
// loads fail on a later turn), and the next request starts the thread again. The game stops it in
// its shutdown order (services::ServiceShutdown); a process that never does stops it as it exits,
// before the exit handlers registered earlier run (libcurl's TLS library frees its state in one),
// so that no transfer runs on while the process comes apart. Main thread only.
class NetworkThread {
public:
    NetworkThread() = delete;

    // Makes the exchange's transfer on the network thread, which starts it in turn; from the next
    // turn of the main loop on. std::bad_alloc, with nothing queued, when the turn that starts or
    // wakes the thread cannot be scheduled.
    static void add(std::shared_ptr<HttpExchange> exchange);
    // Frees the exchange's transfer on the network thread, wherever it is.
    static void cancel(std::shared_ptr<HttpExchange> exchange) noexcept;
    // Goes on with the exchange's transfer, which held its reply back.
    static void resume(std::shared_ptr<HttpExchange> exchange);

    // Returns once the thread has ended, every transfer freed.
    static void stop() noexcept;
    // True while a thread serves requests.
    static bool running() noexcept;
};

}  // namespace platform
