#include "platform/net/HttpTransfer.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "platform/net/CurlAllocator.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

constexpr const char* SERVED_PROTOCOLS = "http,https";

// libcurl refuses URLs with spaces or raw non-ASCII bytes; such URLs reach us decoded.
std::string escapeUnsafeBytes(const std::string& url) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            escaped += '%';
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The most memory a body on this machine could ever be given: its memory and swap together, which
// Linux's default overcommit policy refuses any single allocation beyond, and no more than the
// process's address space limit, when it has one.
std::uint64_t mostMemoryOfThisMachine() noexcept {
    std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    struct sysinfo machine {};
    if (sysinfo(&machine) == 0) {
        most = (static_cast<std::uint64_t>(machine.totalram) + machine.totalswap) * machine.mem_unit;
    }
    rlimit addressSpace{};
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
        most = std::min<std::uint64_t>(most, addressSpace.rlim_cur);
    }
    return most;
}

struct UrlCleanup {
    void operator()(CURLU* url) const noexcept { CurlLibrary::get().urlCleanup(url); }
};
struct MemoryFree {
    void operator()(char* text) const noexcept { CurlLibrary::get().freeMemory(text); }
};

// One part of a parsed URL; none when the URL has no such part. std::bad_alloc when libcurl cannot
// allocate for it.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    const CURLUcode got = CurlLibrary::get().urlGet(url, part, &text, 0);
    if (got == CURLUE_OUT_OF_MEMORY) throw std::bad_alloc();
    if (got != CURLUE_OK) return std::nullopt;
    const std::unique_ptr<char, MemoryFree> owned(text);
    return std::string(text);
}

// The request target ("/path?query") that libcurl sends for `url`, as its own URL parser makes it
// (dot segments removed, the fragment left out, an empty path sent as "/"); empty when libcurl
// cannot parse the URL, which fails the transfer anyway. std::bad_alloc when libcurl cannot allocate
// for it.
std::string requestTargetOf(const std::string& url) {
    const std::unique_ptr<CURLU, UrlCleanup> parsed(CurlLibrary::get().urlInit());
    if (!parsed) throw std::bad_alloc();
    const CURLUcode set = CurlLibrary::get().urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (set == CURLUE_OUT_OF_MEMORY) throw std::bad_alloc();
    if (set != CURLUE_OK) return {};
    std::string target = urlPart(parsed.get(), CURLUPART_PATH).value_or("/");
    if (const std::optional<std::string> query = urlPart(parsed.get(), CURLUPART_QUERY)) target += "?" + *query;
    return target;
}

// The target of the request line that starts `header`, in origin form: "/path?query", also when a
// request to a proxy names it in absolute form ("http://host:port/path?query"). Empty when `header`
// starts no request line, as a proxy's CONNECT does not.
std::string_view requestTargetSent(std::string_view header) {
    const std::string_view line = header.substr(0, header.find("\r\n"));
    const std::size_t methodEnd = line.find(' ');
    const std::size_t versionStart = line.rfind(" HTTP/");
    if (methodEnd == 0 || versionStart == std::string_view::npos || versionStart <= methodEnd) return {};
    const std::string_view method = line.substr(0, methodEnd);
    const bool token = std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!token || method == "CONNECT") return {};
    const std::string_view target = line.substr(methodEnd + 1, versionStart - methodEnd - 1);
    const std::size_t schemeEnd = target.find("://");
    if (target.starts_with('/') || schemeEnd == std::string_view::npos) return target;
    const std::size_t path = target.find('/', schemeEnd + 3);
    return path == std::string_view::npos ? std::string_view() : target.substr(path);
}

long wholeMilliseconds(double milliseconds) { return std::max(1L, std::lround(milliseconds)); }

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Splits a header's list of codings at its commas; each without its parameters and blanks.
std::vector<std::string_view> codings(std::string_view list) {
    std::vector<std::string_view> found;
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view coding = list.substr(0, comma);
        coding = trimmed(coding.substr(0, coding.find(';')));
        if (!coding.empty()) found.push_back(coding);
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return found;
}

// The first coding the headers name other than chunked transfer and identity, none of which this
// client asks for; empty when there is none.
std::string unaskedEncoding(const std::vector<URLRequestHeader>& headers) {
    for (const URLRequestHeader& header : headers) {
        const bool transfer = equalsIgnoringCase(header.name, "Transfer-Encoding");
        if (!transfer && !equalsIgnoringCase(header.name, "Content-Encoding")) continue;
        for (const std::string_view coding : codings(header.value)) {
            if (equalsIgnoringCase(coding, "identity") || (transfer && equalsIgnoringCase(coding, "chunked"))) continue;
            return std::string(coding);
        }
    }
    return {};
}

}  // namespace

// libcurl makes an easy handle and copies the options it keeps unless it cannot allocate for them.
HttpTransfer::HttpTransfer(std::shared_ptr<HttpExchange> exchange)
    : mExchange(std::move(exchange)),
      mAllocationFailuresBefore(CurlAllocator::failures()),
      mHandle(CurlLibrary::get().easyInit()) {
    if (!mHandle) throw std::bad_alloc();
    const HttpExchange::Order& order = mExchange->order();
    const std::string escaped = escapeUnsafeBytes(order.url);
    mAskedTarget = requestTargetOf(escaped);
    setOption(CURLOPT_URL, escaped.c_str());
    setOption(CURLOPT_PROTOCOLS_STR, SERVED_PROTOCOLS);
    setOption(CURLOPT_NOSIGNAL, 1L);
    setOption(CURLOPT_ERRORBUFFER, mErrorText);
    // Freeing a transfer never waits for its name lookup, so that the thread stops at once.
    setOption(CURLOPT_QUICK_EXIT, 1L);
    setOption(CURLOPT_CONNECTTIMEOUT_MS, wholeMilliseconds(order.connectTimeout));
    setOption(CURLOPT_TIMEOUT_MS, wholeMilliseconds(order.totalTimeout));
    setOption(CURLOPT_WRITEFUNCTION, &HttpTransfer::receiveBody);
    setOption(CURLOPT_WRITEDATA, this);
    setOption(CURLOPT_HEADERFUNCTION, &HttpTransfer::receiveHeader);
    setOption(CURLOPT_HEADERDATA, this);
    // libcurl shows the request it sent only to a debug function, and only in verbose mode; the
    // function takes all of libcurl's verbose output, so nothing is printed.
    setOption(CURLOPT_DEBUGFUNCTION, &HttpTransfer::watchSentHeader);
    setOption(CURLOPT_DEBUGDATA, this);
    setOption(CURLOPT_VERBOSE, 1L);
    // libcurl would decode a gzip or deflate transfer encoding unasked, a bomb growing a thousandfold;
    // such a reply is refused at its headers instead, and nothing is ever decoded.
    setOption(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (order.post) setUpPost();
}

template <class Value>
void HttpTransfer::setOption(CURLoption option, Value value) {
    if (CurlLibrary::get().easySetopt(mHandle.get(), option, value) == CURLE_OUT_OF_MEMORY) throw std::bad_alloc();
}

void HttpTransfer::setUpPost() {
    const HttpExchange::Order& order = mExchange->order();
    setOption(CURLOPT_POST, 1L);
    setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(order.body.size()));
    setOption(CURLOPT_COPYPOSTFIELDS, order.body.c_str());
    const std::string contentType = "Content-Type: " + order.contentType;
    mRequestHeaders.reset(CurlLibrary::get().slistAppend(nullptr, contentType.c_str()));
    if (!mRequestHeaders) throw std::bad_alloc();
    setOption(CURLOPT_HTTPHEADER, mRequestHeaders.get());
}

// libcurl hands over the bytes it held back inside the call, which may pause the exchange again.
CURLcode HttpTransfer::resume() {
    mExchange->markResumed();
    return CurlLibrary::get().easyPause(mHandle.get(), CURLPAUSE_CONT);
}

// A transfer that failed for no reason of its own while libcurl could not allocate failed for want
// of memory, whatever error libcurl gives for it; concurrent transfers share the count, so that
// one failing then may be said to have run out of memory too, which it nearly did. So did one that
// libcurl sent for another target than asked while it could not allocate: libcurl sends a request
// without its query when it has no room to copy that.
void HttpTransfer::finish(CURLcode result) {
    const bool refused = mReplyTooLong || mHeadersTooLong || (endsAtHeaders() && mSentTarget.empty()) || mOutOfMemory;
    if (result != CURLE_OK && !refused && CurlAllocator::failures() != mAllocationFailuresBefore) {
        mOutOfMemory = true;
    }
    HttpExchange::Ending ending{result};
    ending.replyTooLong = mReplyTooLong;
    ending.headersTooLong = mHeadersTooLong || (!mOutOfMemory && endedAtLongLine(result));
    ending.replyDropped = mReplyDropped;
    ending.refusedEncoding = std::move(mRefusedEncoding);
    ending.switchedProtocols = mSwitchedProtocols;
    ending.outOfMemory = mOutOfMemory;
    ending.refusedLength = mRefusedLength;
    ending.sentTarget = std::move(mSentTarget);
    mExchange->finish(std::move(ending));
}

// libcurl ends an exchange whose single header line outgrows its own cap (far above HEADER_LIMIT)
// as out of memory, before the head is complete; one whose trailer line does, as a failed receive
// whose error text says that the chunked decoding ran out of memory. Neither is one when none of
// libcurl's allocations failed.
bool HttpTransfer::endedAtLongLine(CURLcode result) const noexcept {
    if (!mHeadersFinal) return result == CURLE_OUT_OF_MEMORY;
    return result == CURLE_RECV_ERROR && std::string_view(mErrorText).starts_with("Out of memory");
}

// Nothing may be thrown through libcurl: a head or a body that cannot be allocated (std::bad_alloc,
// or std::length_error past the most a buffer holds) ends the exchange as a write error would.
std::size_t HttpTransfer::receiveBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    try {
        return transfer->takeBodyBytes(data, size * count);
    } catch (const std::exception&) {
        return transfer->runOutOfMemory();
    }
}

std::size_t HttpTransfer::runOutOfMemory() noexcept {
    mOutOfMemory = true;
    return 0;
}

// Answering fewer bytes than given makes libcurl end the exchange with a write error, before any
// more of the reply is read; answering CURL_WRITEFUNC_PAUSE makes it hold the bytes and read no
// more until resumed. Bytes before the final head (libcurl reads on after a "101 Switching
// Protocols" as if a body came) are never a body: they end the exchange.
std::size_t HttpTransfer::takeBodyBytes(const char* data, std::size_t length) {
    if (!mHeadersFinal) return 0;
    if (mReplyTooLong || length > mExchange->order().replyLimit - mBodyBytes) {
        mReplyTooLong = true;
        return 0;
    }
    switch (mExchange->offerBody(data, length)) {
    case HttpExchange::Offer::HELD_BACK: return CURL_WRITEFUNC_PAUSE;
    case HttpExchange::Offer::NO_ROOM: return runOutOfMemory();
    case HttpExchange::Offer::TAKEN: break;
    }
    mBodyBytes += length;
    return length;
}

int HttpTransfer::watchSentHeader(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
    if (type == CURLINFO_HEADER_OUT) static_cast<HttpTransfer*>(self)->checkRequestLine(std::string_view(data, size));
    return 0;
}

// A request sent for another target than the URL asks for ends at the first line of its reply, before
// any of it is taken: its reply would be another resource's.
void HttpTransfer::checkRequestLine(std::string_view header) noexcept {
    const std::string_view target = requestTargetSent(header);
    if (target.empty() || mAskedTarget.empty() || target == mAskedTarget || !mSentTarget.empty()) return;
    try {
        mSentTarget = target;
    } catch (const std::exception&) {
        runOutOfMemory();
    }
}

std::size_t HttpTransfer::receiveHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<HttpTransfer*>(self);
    try {
        return transfer->takeHeaderLine(std::string_view(data, size * count));
    } catch (const std::exception&) {
        return transfer->runOutOfMemory();
    }
}

// As for the body, answering fewer bytes than given ends the exchange: past the header limit, or at
// the end of the final headers, before any of the body is read. libcurl hands over one line at a
// time.
std::size_t HttpTransfer::takeHeaderLine(std::string_view line) {
    if (line.size() > HEADER_LIMIT - mHeaderBytes) {
        passHeaderLimit();
        return 0;
    }
    mHeaderBytes += line.size();
    readHeaderLine(line);
    return endsAtHeaders() || mOutOfMemory ? 0 : line.size();
}

// A reply someone reads fails; one nobody reads ends its headers here, as their blank line would,
// unless they are an interim response's (a 1xx reply without end), when it fails too.
void HttpTransfer::passHeaderLimit() {
    if (mExchange->order().dropsReply && mStatus >= 200) {
        endHead();
    } else {
        mHeadersTooLong = true;
    }
}

// Each response (an interim 1xx, the final one) starts with its status line; only the final
// response's headers are kept. Lines after its blank line (trailers) are ignored.
void HttpTransfer::readHeaderLine(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.starts_with("HTTP/")) {
        mHeaders.clear();
        mHeadersFinal = false;
        mStatus = 0;
        const std::size_t space = text.find(' ');
        if (space != std::string_view::npos) std::from_chars(text.data() + space + 1, text.data() + text.size(), mStatus);
        return;
    }
    if (mHeadersFinal) return;
    if (text.empty()) {
        endHead();
        return;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return;
    mHeaders.push_back(URLRequestHeader{std::string(trimmed(text.substr(0, colon))),
                                        std::string(trimmed(text.substr(colon + 1)))});
}

// No request asks to switch protocols: a "101 Switching Protocols" ends the exchange at its blank
// line, whether the reply is read or dropped.
void HttpTransfer::endHead() {
    mHeadersFinal = mStatus >= 200;
    mSwitchedProtocols = mStatus == 101;
    if (!mHeadersFinal) return;
    curl_off_t length = -1;
    CurlLibrary::get().easyGetinfo(mHandle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const std::uint64_t announced = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    judgeFinalHeaders(announced);
    handOverHead(announced);
}

// A reply nobody reads ends here, counted as received; one in an encoding not asked for ends
// here too, refused, and so does one whose announced body is longer than the reply limit or than
// this machine could hold: nothing of such a body is read.
void HttpTransfer::judgeFinalHeaders(std::uint64_t announced) {
    if (mExchange->order().dropsReply) {
        mReplyDropped = true;
        return;
    }
    mRefusedEncoding = unaskedEncoding(mHeaders);
    if (mRefusedEncoding.empty() && announced > mExchange->order().replyLimit) mRefusedLength = announced;
    if (mRefusedEncoding.empty() && announced > mostMemoryOfThisMachine()) mRefusedLength = announced;
}

// A body whose length is announced gets its room here, once; one whose room cannot be had ends the
// exchange before any of it is read.
void HttpTransfer::handOverHead(std::uint64_t announced) {
    char* url = nullptr;
    CurlLibrary::get().easyGetinfo(mHandle.get(), CURLINFO_EFFECTIVE_URL, &url);
    if (!endsAtHeaders() && announced > 0 && !mExchange->expectBody(static_cast<std::size_t>(announced))) {
        mOutOfMemory = true;
        return;
    }
    mExchange->setHead(
        HttpExchange::Head{mStatus, std::move(mHeaders), url ? url : "", static_cast<double>(announced)});
}

}  // namespace platform
