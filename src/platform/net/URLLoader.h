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
class HttpTransfer;

// Loads the bytes a URL names, as the runtime's URLLoader does with the binary data format.
// Served: files ("app:/", "app-storage:/", "file://" and scheme-less paths, see File::fromURL;
// escaped or already decoded) and "http://" / "https://" through libcurl, polled from the run loop
// with the request's timeouts; any number of loaders may load at once.
//
// Events, all on later turns of the main loop, never inside load(): "httpResponseStatus"
// (HTTPStatusEvent, HTTP only, once the final headers are in), "progress" (ProgressEvent), then
// either "complete" (data() holds the bytes) or "ioError" (IOErrorEvent 2032: missing or
// unreadable file, failed connection, timeout, HTTP status 400 or above) or "securityError"
// (SecurityErrorEvent 2048: a URL scheme that is not served). An error escaping a listener is
// reported as uncaught and the load goes on. Main thread only.
class URLLoader : public NativeEventDispatcher {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* COMPLETE = "complete";
    static constexpr int STREAM_ERROR_ID = 2032;
    static constexpr int SECURITY_ERROR_ID = 2048;

    URLLoader();
    ~URLLoader() override;

    // Ends a load under way (without events) and starts this one.
    void load(const URLRequest& request);
    // Ends the load under way; it raises no further events.
    void close() noexcept;

    const std::string& dataFormat() const noexcept { return mDataFormat; }
    // ArgumentError for any format but URLLoaderDataFormat::BINARY.
    void setDataFormat(std::string_view format);

    // The bytes of the last completed load; null before.
    const std::shared_ptr<Bytes>& data() const noexcept { return mData; }
    void setData(std::shared_ptr<Bytes> data) noexcept { mData = std::move(data); }
    double bytesLoaded() const noexcept { return mBytesLoaded; }
    double bytesTotal() const noexcept { return mBytesTotal; }

private:
    void loadLocal(const std::string& url);
    void deliverFile(const File& file, const std::string& url);
    void onTransferNews();
    void finishTransfer(const std::string& url);
    // Dispatches `event`; returns false when a listener ended this load (or the loader).
    bool dispatchForLoad(NativeEvent& event, unsigned loadNumber);
    bool reportProgress(double loaded, double total, unsigned loadNumber);
    void reportStreamError(const std::string& url, unsigned loadNumber);

    std::string mDataFormat;
    std::shared_ptr<Bytes> mData;
    double mBytesLoaded = 0.0;
    double mBytesTotal = 0.0;
    std::string mUrl;
    std::unique_ptr<HttpTransfer> mTransfer;
    bool mStatusReported = false;
    // Counts loads, so that the work of a load that was closed or replaced is dropped.
    unsigned mLoadNumber = 0;
};

}  // namespace platform
