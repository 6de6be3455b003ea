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
// (HttpLoad), and back: the final response's head, the body and how it ended. The network thread
// grows the body, in the one buffer the main thread takes whole once the exchange ended, so that
// the main thread never copies a body nor makes room for one: bytes, or a string when the order
// asks for text (its byte-order mark dropped on the network thread too). A body whose length the
// response announces is given its whole room at once, so that it is held once rather than copied as
// it grows; the copies that growing a body of unknown length takes happen on the network thread,
// outside the mutex, and the room a large body outgrew is let go a slice at a time (BodyGrowth), so
// that no thread waits long to map memory meanwhile. A body that cannot be given room is let go at once.
// Behind the mutex are only the head, how many body bytes were received and how many the main
// thread took so far (on its turns, a bounded amount at a time), and the ending. A body that a
// failed or refused exchange received is let go on the network thread as the exchange ends: freeing
// hundreds of megabytes takes a long while, which no turn of the main loop should pay. At most
// HOLD_BYTES of body wait untaken: past them the transfer holds the rest back (pausing from
// libcurl's write callback) until the main thread took enough and asks the network thread to resume
// it. Shared by both sides, so that either may let go first.
class HttpExchange {
public:
    static constexpr std::size_t HOLD_BYTES = 256 * 1024;

    using Bytes = std::vector<std::uint8_t>;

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
        // The body is wanted as UTF-8 text rather than bytes.
        bool asText = false;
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
        // A "101 Switching Protocols" came, which no request asks for.
        bool switchedProtocols = false;
        // Why network requests are off in this process (libcurl could not be set up); empty when
        // they are on.
        std::string networkOff = {};
        // The body, the head, the message that started the exchange or anything libcurl needed for
        // it could not be allocated.
        bool outOfMemory = false;
        // The announced length of a body refused at its head, as longer than the reply limit or than
        // this machine could hold; 0 when none was.
        std::uint64_t refusedLength = 0;
        // The request target ("/path?query") libcurl sent instead of the one the URL names; empty when
        // it sent that one.
        std::string sentTarget = {};
    };

    // What one turn took: only what is new since the last.
    struct HandOver {
        std::optional<Head> head;
        // Body bytes counted as taken, of those received since the last turn.
        std::size_t bodyBytes = 0;
        std::optional<Ending> ending;
        // The transfer held its reply back and may go on now: the main thread should say so.
        bool resumable = false;

        std::size_t bytes() const noexcept { return (head ? head->bytes() : 0) + bodyBytes; }
    };

    // Whether an exchange that ended so, its final head of `status` (0 without one), gives its body
    // to the caller: only such a body is kept once the exchange ended.
    static bool succeeds(const Ending& ending, int status) noexcept;

    explicit HttpExchange(Order order) : mOrder(std::move(order)) {}
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    const Order& order() const noexcept { return mOrder; }

    // What offerBody() did with the bytes.
    enum class Offer {
        TAKEN,
        // HOLD_BYTES wait for the main thread already: the transfer should pause until resumed.
        HELD_BACK,
        // The body could not grow: it was let go, and the exchange should end.
        NO_ROOM,
    };

    // Network thread.
    void setHead(Head head);
    // Gives the body room for `bytes` at once; false, letting the body go, when it cannot be had.
    bool expectBody(std::size_t bytes) noexcept;
    // Adds the bytes to the body, unless it keeps nothing of them.
    Offer offerBody(const char* data, std::size_t length) noexcept;
    // The transfer goes on after a pause.
    void markResumed();
    // Last: the body is the main thread's once it took the ending. A body the ending does not give
    // to the caller is let go here, so that the main thread never frees one. From any thread for an
    // exchange that never reached a transfer.
    void finish(Ending ending);

    // Main thread: counts at most `budget` bytes of those received as taken, with the head first
    // taken (whatever the budget), then the ending once every byte received is taken.
    HandOver handOver(std::size_t budget);
    // Main thread, once handOver() gave the ending: the body, whole, as bytes; made from the text
    // (with its byte-order mark, if it had one) when the order asked for text.
    Bytes takeBody();
    // Main thread, once handOver() gave the ending: the body, whole, as text without a leading
    // byte-order mark; made from the bytes when the order asked for bytes.
    std::string takeText();

private:
    bool grow(const char* data, std::size_t length) noexcept;
    void letBodyGo() noexcept;

    const Order mOrder;
    // The network thread's until it finished the exchange, then the main thread's: one of them,
    // as the order asks.
    Bytes mBody;
    std::string mText;
    bool mTextHadByteOrderMark = false;
    // The network thread's: the status of the final head it set, 0 before.
    int mFinalStatus = 0;
    std::mutex mMutex;
    std::optional<Head> mHead;
    std::size_t mReceived = 0;
    std::size_t mTaken = 0;
    std::optional<Ending> mEnding;
    bool mPaused = false;
    bool mResumeAsked = false;
};

}  // namespace platform
