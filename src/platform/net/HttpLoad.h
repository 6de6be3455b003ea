#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpExchange.h"

namespace platform {

class URLRequest;

// The main thread's side of one HTTP exchange, for URLLoader: it hands the request to the network
// thread and, on the turns HttpHandOver gives it, takes what that thread finished (the final head,
// a bounded share of the body, how the exchange ended) and calls its news callback; the owner reads
// the state from there. The body stays where the network thread wrote it until the exchange ended,
// when the load takes it whole (takeBody(), takeText()). The total timeout runs on the clock of
// real time (Clock::realTime) from the moment HttpHandOver counts the load among those under way: past it the load ends
// at once and the network thread is told to free the transfer (libcurl also holds each transfer to
// it in real time). Destroying the load ends it for the caller at once and tells the network thread
// to free the transfer; the exchange goes along with that message, so that a body it holds is freed
// there, never on the main thread. Main thread only.
class HttpLoad {
public:
    using News = std::function<void()>;
    using Bytes = HttpExchange::Bytes;

    // Starts on a later turn, or waits for a place among the exchanges under way; refused() when
    // too many are open already. The body is kept as text when `asText`, as bytes otherwise.
    // std::bad_alloc when there is no room to start, leaving nothing registered nor queued.
    HttpLoad(const URLRequest& request, bool asText, News news);
    ~HttpLoad();
    HttpLoad(const HttpLoad&) = delete;
    HttpLoad& operator=(const HttpLoad&) = delete;

    // True when HttpHandOver had no place for the load: it never starts and raises no news.
    bool refused() const noexcept { return mId == 0; }

    // True once the head of the response after any interim 1xx ones was taken.
    bool hasFinalHeaders() const noexcept { return mHead.has_value(); }
    int status() const noexcept { return mHead ? mHead->status : 0; }
    const std::vector<URLRequestHeader>& headers() const noexcept;
    const std::string& effectiveURL() const noexcept;
    // The bytes of the body taken so far.
    double bytesLoaded() const noexcept { return static_cast<double>(mBytesTaken); }
    // The announced length of the body, 0 when the response gives none.
    double bytesTotal() const noexcept { return mHead ? mHead->bytesTotal : 0.0; }
    // The whole body, once succeeded(); empty before, and after the first call. Made in the other
    // form when the load keeps it in one: as bytes when kept as text, and the other way round.
    std::shared_ptr<Bytes> takeBody();
    // The whole body as UTF-8 text without a leading byte-order mark, once succeeded(); empty
    // before, and after the first call.
    std::string takeText();

    bool finished() const noexcept { return mEnding.has_value(); }
    // True when the exchange finished with a 2xx response, or ended at such a response's headers
    // because nobody reads its body.
    bool succeeded() const noexcept;
    // True when the response is a redirect, which is not followed.
    bool isRedirect() const noexcept { return mHead && mHead->status >= 300 && mHead->status < 400; }
    // True when the body outgrew the reply limit, which ended the exchange.
    bool replyTooLong() const noexcept { return mEnding && mEnding->replyTooLong; }
    // True when the header lines of a reply someone reads outgrew HttpTransfer::HEADER_LIMIT, or one
    // of them libcurl's own cap, which ended the exchange.
    bool headersTooLong() const noexcept { return mEnding && mEnding->headersTooLong; }
    std::size_t replyLimit() const noexcept { return mExchange->order().replyLimit; }
    // The announced length of a body refused at its head, as longer than the reply limit or than
    // this machine could hold, which ended the exchange; 0 when none was.
    std::uint64_t refusedLength() const noexcept { return mEnding ? mEnding->refusedLength : 0; }
    // The encoding, as the response names it, for which the reply was refused; empty when none.
    const std::string& refusedEncoding() const noexcept;
    // True when a "101 Switching Protocols" came, which ended the exchange.
    bool switchedProtocols() const noexcept { return mEnding && mEnding->switchedProtocols; }
    // True when the body, the head, the request or anything libcurl needed for the exchange could
    // not be allocated, which ended it.
    bool outOfMemory() const noexcept { return mEnding && mEnding->outOfMemory; }
    // The request target libcurl sent instead of the one the URL names, which ended the exchange;
    // empty when it sent that one.
    const std::string& sentTarget() const noexcept;
    // Why network requests are off in this process; empty when they are on.
    const std::string& networkOff() const noexcept;

    // For HttpHandOver: takes at most `budget` bytes of the body with what else is new; returns the
    // bytes taken, the head's included.
    std::size_t takeHandOver(std::size_t budget);
    // Starts the total timeout at `now` on the clock of real time (milliseconds), unless it runs already.
    void startTimeout(double now);
    // Ends the load when `now` is past its total timeout.
    void endIfOverdue(double now);
    const News& news() const noexcept { return mNews; }

private:
    std::shared_ptr<HttpExchange> mExchange;
    News mNews;
    std::uint64_t mId = 0;
    std::optional<double> mDeadline;
    std::optional<HttpExchange::Head> mHead;
    std::size_t mBytesTaken = 0;
    std::optional<HttpExchange::Ending> mEnding;
    // The network thread handed the ending over, having freed the transfer and let go of a body
    // the caller does not get.
    bool mEndingHandedOver = false;
};

}  // namespace platform
