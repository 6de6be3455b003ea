#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/URLRequestHeader.h"

namespace platform {

// What one HTTP exchange hands from the network thread (HttpTransfer) to the main thread
// (HttpLoad), and back: the final response's head, the body bytes not taken yet and how it ended,
// each behind one mutex. The network thread adds to it as the reply arrives;
// the main thread takes from it on its turns, a bounded amount at a time. At most HOLD_BYTES of body
// wait here: past them the transfer holds the rest back (pausing from libcurl's write callback)
// until the main thread took enough and asks the network thread to resume it. Shared by both sides,
// so that either may let go first.
class HttpExchange {
public:
    static constexpr std::size_t HOLD_BYTES = 256 * 1024;

    // The request, as the network thread needs it; fixed once made.
    struct Order {
        std::string url;
        bool post = false;
        std::string body;
        std::string contentType;
        double connectTimeout = 0.0;
        double totalTimeout = 0.0;
        std::size_t replyLimit = 0;
        bool dropsReply = false;
    };

    // The final response's head.
    struct Head {
        int status = 0;
        std::vector<URLRequestHeader> headers;
        std::string effectiveURL;
        // The announced length of the body, 0 when the response gives none.
        double bytesTotal = 0.0;

        std::size_t bytes() const noexcept;
    };

    // How the exchange ended on the network thread.
    struct Ending {
        CURLcode result = CURLE_OK;
        bool replyTooLong = false;
        bool headersTooLong = false;
        // The reply nobody reads ended at its head.
        bool replyDropped = false;
        // The encoding, as the response names it, for which the reply was refused; empty when none.
        std::string refusedEncoding = {};
    };

    // What one turn took: only what is new since the last.
    struct HandOver {
        std::optional<Head> head;
        std::size_t bodyBytes = 0;
        std::optional<Ending> ending;
        // The transfer held its reply back and may go on now: the main thread should say so.
        bool resumable = false;

        std::size_t bytes() const noexcept { return (head ? head->bytes() : 0) + bodyBytes; }
    };

    explicit HttpExchange(Order order) : mOrder(std::move(order)) {}
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    const Order& order() const noexcept { return mOrder; }

    // Network thread.
    void setHead(Head head);
    // Keeps the bytes for the main thread; false, keeping nothing, when HOLD_BYTES wait already:
    // the transfer should then pause until resumed.
    bool offerBody(const char* data, std::size_t length);
    // The transfer goes on after a pause.
    void markResumed();
    void finish(Ending ending);

    // Main thread: appends to `body` at most `budget` bytes of what waits, then the head first
    // taken (whatever the budget), the ending once no body byte waits.
    HandOver handOver(std::vector<std::uint8_t>& body, std::size_t budget);

private:
    const Order mOrder;
    std::mutex mMutex;
    std::optional<Head> mHead;
    std::vector<std::uint8_t> mWaiting;
    std::optional<Ending> mEnding;
    bool mPaused = false;
    bool mResumeAsked = false;
};

}  // namespace platform
