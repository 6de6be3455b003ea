#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/URLRequest.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

class File;
class HttpLoad;

// Loads what a URL names, as the runtime's URLLoader does, as bytes (data(), the binary data
// format) or as UTF-8 text (text(), the text data format). Served: files ("app:/",
// "app-storage:/", "file://" and scheme-less paths, see File::fromURL; escaped or already decoded)
// and "http://" / "https://" through libcurl on the platform's network thread (NetworkThread), with
// the request's method, body, timeouts and reply limit, each turn of the run loop taking a bounded
// share of what that thread finished (HttpLoad, HttpHandOver). That thread keeps an HTTP body in
// the form the data format asks for as the load starts, so that neither form costs the main thread
// a copy. Any number of loaders may load at
// once; CurlMulti caps the HTTP exchanges under way and makes the others wait in order.
//
// Events, all on later turns of the main loop, never inside load(): "httpResponseStatus"
// (HTTPStatusEvent, HTTP only, once the final headers are in), "progress" (ProgressEvent), then
// either "complete" (data() or text() holds the body) or "ioError" (IOErrorEvent 2032: missing or
// unreadable file, failed connection, timeout, HTTP status 400 or above, a request still under way
// when NetworkThread::stop() ran; and, each also traced, a redirect (3xx, never followed), a body
// longer than the request's reply limit (refused at its head when it announces a length past that
// limit or past what this machine could hold), header lines longer than HttpTransfer::HEADER_LIMIT
// (or one line longer than libcurl's own cap), a reply in an encoding not asked for, a "101
// Switching Protocols", a request that libcurl sent for another target than its URL names, too
// many HTTP requests waiting, a body, a head, a request or anything
// libcurl needed for it that could not be allocated; and every HTTP request when libcurl could not
// be loaded on the network thread, which is traced once) or
// "securityError" (SecurityErrorEvent 2048: a URL scheme that is not served). An error escaping a
// listener is reported as uncaught and the load goes on.
//
// A loader owned by a shared_ptr is kept alive while its load is under way, as the runtime keeps
// a loading URLLoader from being collected: a caller may start a load and let go of the loader.
// Main thread only.
class URLLoader : public NativeEventDispatcher, public std::enable_shared_from_this<URLLoader> {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* COMPLETE = "complete";
    static constexpr int STREAM_ERROR_ID = 2032;
    static constexpr int SECURITY_ERROR_ID = 2048;

    URLLoader();
    ~URLLoader() override;

    // Ends a load under way (without events) and starts this one. std::bad_alloc when there is no
    // room to start it, the loader then closed, with nothing left registered or pending.
    void load(const URLRequest& request);
    // Ends the load under way; it raises no further events.
    void close() noexcept;

    const std::string& dataFormat() const noexcept { return mDataFormat; }
    // ArgumentError for any format but URLLoaderDataFormat::BINARY and TEXT.
    void setDataFormat(std::string_view format);

    // The bytes of the last load completed with the binary format; null before.
    const std::shared_ptr<Bytes>& data() const noexcept { return mData; }
    // The body of the last load completed with the text format, as UTF-8 (without a leading
    // byte-order mark); empty before.
    const std::string& text() const noexcept { return mText; }
    void setData(std::shared_ptr<Bytes> data) noexcept { mData = std::move(data); }
    double bytesLoaded() const noexcept { return mBytesLoaded; }
    double bytesTotal() const noexcept { return mBytesTotal; }

private:
    void loadLocal(const std::string& url);
    void deliverFile(const File& file, const std::string& url);
    void onTransferNews();
    void startTransfer(const URLRequest& request);
    void finishTransfer(const std::string& url);
    static void traceRefusedReply(const HttpLoad& load, const std::string& url);
    void failOnNextTurn(const std::string& url);
    void takeBody(std::shared_ptr<Bytes> body);
    // Dispatches the event that ends the load, then lets go of the loader unless a listener
    // started another load.
    void endLoad(NativeEvent& event, unsigned loadNumber);
    void keepWhileLoading();
    void letGo() noexcept;
    // Dispatches `event`; returns false when a listener ended this load (or the loader).
    bool dispatchForLoad(NativeEvent& event, unsigned loadNumber);
    bool reportProgress(double loaded, double total, unsigned loadNumber);
    void reportStreamError(const std::string& url, unsigned loadNumber);

    std::string mDataFormat;
    std::shared_ptr<Bytes> mData;
    std::string mText;
    double mBytesLoaded = 0.0;
    double mBytesTotal = 0.0;
    std::string mUrl;
    std::unique_ptr<HttpLoad> mHttpLoad;
    bool mStatusReported = false;
    // Counts loads, so that the work of a load that was closed or replaced is dropped.
    unsigned mLoadNumber = 0;
};

}  // namespace platform
