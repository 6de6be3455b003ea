#pragma once


#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/CurlLibrary.h"
#include "platform/net/URLRequestHeader.h"

struct curl_slist;

namespace platform {

class URLRequest;

// One HTTP or HTTPS exchange over libcurl, moved on by CurlMulti from the run loop: a GET, or a
// POST of the request's body with its content type. It collects the response's status, headers
// and body as they arrive and calls its news callback after every step; the owner reads the state
// from there. The body is kept up to the request's reply limit, a longer one ends the exchange at
// once. A reply's header lines (interim responses and trailers included) are taken up to
// HEADER_LIMIT bytes, far above any real server's and far below libcurl's own cap: more end the
// exchange at once, which fails, or ends the headers of a reply nobody reads. When the request
// drops the reply, the exchange ends as soon as the final headers are in, and nothing of the body
// is received. No encoding is asked for and none is decoded: a reply in a transfer encoding other
// than chunked, or in a content encoding, ends the exchange at its headers and fails. Redirects
// are not followed, so a request goes only to the address it names: a 3xx response is final and
// fails. libcurl speaks no protocol but http and https here. The total timeout counts from the
// moment the exchange leaves CurlMulti's waiting list. Destroying the transfer stops it. Made only
// once CurlLibrary::loaded() gave the library.
class HttpTransfer {
public:
    using News = std::function<void()>;

    static constexpr std::size_t HEADER_LIMIT = 32 * 1024;
    // The most libcurl reads of a reply at a time. It parses all of a read even once the transfer
    // paused (holding back what it parsed), so a small read keeps what paused transfers still parse
    // in a step small: a read of one-byte chunks or of short header lines holds hundreds of them.
    static constexpr std::size_t READ_BYTES = 2048;

    // Starts on the next turn of the run loop, or waits for a place among the transfers under way;
    // refused() when too many are waiting already.
    HttpTransfer(const URLRequest& request, News news);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // True once the headers of the response after any interim 1xx ones are complete.
    bool hasFinalHeaders() const noexcept { return mHeadersFinal; }
    int status() const noexcept { return mStatus; }
    const std::vector<URLRequestHeader>& headers() const noexcept { return mHeaders; }
    std::string effectiveURL() const;

    // The bytes of the body received so far.
    double bytesLoaded() const noexcept { return static_cast<double>(mBytesReceived); }
    // The announced length of the body, 0 when the response gives none.
    double bytesTotal() const;
    std::shared_ptr<std::vector<std::uint8_t>> takeBody();

    // True when CurlMulti had no place for the transfer: it never starts and raises no news.
    bool refused() const noexcept { return mId == 0; }
    bool finished() const noexcept { return mResult.has_value(); }
    // True when the exchange finished with a 2xx response, or ended at such a response's headers
    // because nobody reads its body.
    bool succeeded() const noexcept {
        return (mResult == CURLE_OK || mReplyDropped) && mHeadersFinal && mStatus < 300;
    }
    // True when the response is a redirect, which is not followed.
    bool isRedirect() const noexcept { return mHeadersFinal && mStatus >= 300 && mStatus < 400; }
    // True when the body outgrew the reply limit, which ended the exchange.
    bool replyTooLong() const noexcept { return mReplyTooLong; }
    // True when the header lines of a reply someone reads outgrew HEADER_LIMIT, which ended the
    // exchange.
    bool headersTooLong() const noexcept { return mHeadersTooLong; }
    std::size_t replyLimit() const noexcept { return mReplyLimit; }
    // The encoding, as the response names it, for which the reply was refused; empty when none.
    const std::string& refusedEncoding() const noexcept { return mRefusedEncoding; }

    // For CurlMulti.
    CURL* handle() const noexcept { return mHandle.get(); }
    // Called as the exchange leaves the waiting list: its total timeout starts now.
    void start();
    bool started() const noexcept { return mStarted; }
    // The Clock time (milliseconds) at which the exchange is given up.
    double deadline() const noexcept { return mDeadline; }
    const News& news() const noexcept { return mNews; }
    // True when the reply's next bytes did not fit in the current step of CurlMulti.
    bool paused() const noexcept { return mPaused; }
    // Goes on with a paused exchange, first with the bytes libcurl held back.
    void resume();
    void markFinished(CURLcode result) noexcept { mResult = result; }

private:
    struct EasyCleanup {
        void operator()(CURL* handle) const noexcept { CurlLibrary::get().easyCleanup(handle); }
    };
    struct ListCleanup {
        void operator()(curl_slist* list) const noexcept { CurlLibrary::get().slistFreeAll(list); }
    };

    static std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* self);
    void setUpPost(const URLRequest& request);
    // Keeps, holds back or refuses the next header lines; returns how many bytes libcurl may go on
    // with, or that it should pause.
    std::size_t takeHeaderLines(std::string_view lines);
    void passHeaderLimit();
    void readHeaderLines(std::string_view lines);
    void readHeaderLine(std::string_view line);
    void endHead();
    void judgeFinalHeaders();
    bool endsAtHeaders() const noexcept { return mReplyDropped || !mRefusedEncoding.empty(); }
    // Keeps, holds back or refuses the next bytes of the body; returns how many libcurl may go on
    // with, or that it should pause.
    std::size_t takeBodyBytes(const char* data, std::size_t length);

    // Declared first so that libcurl lets go of the list before it is freed.
    std::unique_ptr<curl_slist, ListCleanup> mRequestHeaders;
    std::unique_ptr<CURL, EasyCleanup> mHandle;
    double mTotalTimeout;
    std::size_t mReplyLimit;
    bool mDropsReply;
    double mDeadline = 0.0;
    bool mStarted = false;
    News mNews;
    std::uint64_t mId = 0;
    int mStatus = 0;
    std::vector<URLRequestHeader> mHeaders;
    bool mHeadersFinal = false;
    std::size_t mHeaderBytes = 0;
    bool mHeadersTooLong = false;
    std::shared_ptr<std::vector<std::uint8_t>> mBody;
    std::size_t mBytesReceived = 0;
    bool mReplyTooLong = false;
    bool mPaused = false;
    bool mReplyDropped = false;
    std::string mRefusedEncoding;
    std::optional<CURLcode> mResult;
};

}  // namespace platform
