#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpExchange.h"
#include "platform/net/URLRequestHeader.h"

struct curl_slist;

namespace platform {

// The network thread's side of one HTTP or HTTPS exchange over libcurl, moved on by CurlMulti: a
// GET, or a POST of the request's body with its content type. It reads the response's heads and
// body as they arrive and hands them to its HttpExchange, where the main thread takes them: the
// final response's head once it is complete, the body as it comes, then how the exchange ended. The
// body is kept up to the request's reply limit, a longer one ends the exchange at once; one whose
// announced length passes that limit, or what this machine could ever hold, ends it at its head,
// before any of it is read. A reply's header lines (interim responses and trailers included) are
// taken up to HEADER_LIMIT bytes, far above any real server's and far below libcurl's own cap: more
// end the exchange at once, which fails, or ends the final headers of a reply nobody reads (an
// interim response's head past the limit fails that reply too); a single line past libcurl's own
// cap, in the head or among the trailers, fails the same way. When the request drops the reply, the
// exchange ends as soon as the final headers are in, and nothing of the body is received. No
// encoding is asked for and none is decoded: a reply in a transfer encoding other than chunked, or
// in a content encoding, ends the exchange at its headers and fails. No request asks to switch
// protocols either: a "101 Switching Protocols" ends the exchange at its headers and fails, and no
// byte that comes before a final head is taken as body. Redirects are not followed, so a request
// goes only to the address it names: a 3xx response is final and fails. A request that libcurl sent
// for another target than its URL names (libcurl drops a query it has no room to copy) ends at the
// first line of its reply and fails: that reply is another resource's. libcurl speaks no protocol
// but http and https here. The header callback never pauses the exchange; the write callback holds
// the body back while HttpExchange::HOLD_BYTES of it wait for the main thread, until resume(). A
// head or a body that cannot be allocated ends the exchange, which fails; nothing is thrown through
// libcurl. So does any of libcurl's own allocations that fails while the exchange runs: whatever
// error libcurl then gives, the exchange failed for want of memory. Without room to set the
// transfer up, its constructor throws std::bad_alloc. A body whose length the response announces is
// given its room once, as the head comes. Destroying the transfer frees its easy handle, once
// CurlMulti took it out of the multi handle.
// Network thread only.
class HttpTransfer {
public:
    static constexpr std::size_t HEADER_LIMIT = 32 * 1024;

    explicit HttpTransfer(std::shared_ptr<HttpExchange> exchange);
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    CURL* handle() const noexcept { return mHandle.get(); }
    const HttpExchange* exchange() const noexcept { return mExchange.get(); }
    // Goes on with an exchange its write callback paused, first with the bytes libcurl held back;
    // the error libcurl gives when it cannot, which ends the exchange.
    CURLcode resume();
    // Tells the main thread how the exchange ended, libcurl having ended it with `result`.
    void finish(CURLcode result);

private:
    struct EasyCleanup {
        void operator()(CURL* handle) const noexcept { CurlLibrary::get().easyCleanup(handle); }
    };
    struct ListCleanup {
        void operator()(curl_slist* list) const noexcept { CurlLibrary::get().slistFreeAll(list); }
    };

    static std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int watchSentHeader(CURL* handle, curl_infotype type, char* data, std::size_t size, void* self);
    void checkRequestLine(std::string_view header) noexcept;
    // Marks the exchange as ended for want of memory; returns what makes libcurl end it.
    std::size_t runOutOfMemory() noexcept;
    // std::bad_alloc when libcurl cannot allocate for the option.
    template <class Value>
    void setOption(CURLoption option, Value value);
    void setUpPost();
    bool endedAtLongLine(CURLcode result) const noexcept;
    // Keeps or refuses the next header line; returns how many bytes libcurl may go on with.
    std::size_t takeHeaderLine(std::string_view line);
    void passHeaderLimit();
    void readHeaderLine(std::string_view line);
    void endHead();
    void judgeFinalHeaders(std::uint64_t announced);
    void handOverHead(std::uint64_t announced);
    bool endsAtHeaders() const noexcept {
        return mReplyDropped || !mRefusedEncoding.empty() || mSwitchedProtocols || mRefusedLength != 0 ||
               !mSentTarget.empty();
    }
    // Keeps, holds back or refuses the next bytes of the body; returns how many libcurl may go on
    // with, or that it should pause.
    std::size_t takeBodyBytes(const char* data, std::size_t length);

    std::shared_ptr<HttpExchange> mExchange;
    // CurlAllocator::failures() as the transfer was made.
    std::uint64_t mAllocationFailuresBefore;
    // The request target ("/path?query") that libcurl should send for the URL; empty when it
    // cannot parse the URL.
    std::string mAskedTarget;
    // The target libcurl sent instead; empty while it sent the one asked.
    std::string mSentTarget;
    // Declared before the handle so that libcurl lets go of them before they are freed: the request's
    // header list, and libcurl's text for the error that ended the exchange.
    std::unique_ptr<curl_slist, ListCleanup> mRequestHeaders;
    char mErrorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyCleanup> mHandle;
    int mStatus = 0;
    std::vector<URLRequestHeader> mHeaders;
    bool mHeadersFinal = false;
    std::size_t mHeaderBytes = 0;
    bool mHeadersTooLong = false;
    std::size_t mBodyBytes = 0;
    bool mReplyTooLong = false;
    // The announced length of a body refused at its head for it; 0 when none was.
    std::uint64_t mRefusedLength = 0;
    bool mReplyDropped = false;
    std::string mRefusedEncoding;
    bool mSwitchedProtocols = false;
    bool mOutOfMemory = false;
};

}  // namespace platform
