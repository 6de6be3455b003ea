#include "platform/net/URLLoader.h"

#include <optional>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/fs/File.h"
#include "platform/net/HTTPStatusEvent.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/ProgressEvent.h"
#include "platform/net/SecurityErrorEvent.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

bool isHttp(std::string_view url) {
    const auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

URLLoader::URLLoader() : mDataFormat(URLLoaderDataFormat::BINARY) {}

URLLoader::~URLLoader() { close(); }

void URLLoader::setDataFormat(std::string_view format) {
    if (format != URLLoaderDataFormat::BINARY) {
        throw ArgumentError("Error #2008: Parameter dataFormat must be one of the accepted values.", 2008);
    }
    mDataFormat = format;
}

void URLLoader::load(const URLRequest& request) {
    close();
    mUrl = request.url();
    mBytesLoaded = mBytesTotal = 0.0;
    mStatusReported = false;
    if (isHttp(mUrl)) {
        mTransfer = std::make_unique<HttpTransfer>(mUrl, request.connectTimeout(), request.totalTimeout(),
                                                   [this] { onTransferNews(); });
    } else {
        loadLocal(mUrl);
    }
}

void URLLoader::close() noexcept {
    ++mLoadNumber;
    mTransfer.reset();
}

void URLLoader::loadLocal(const std::string& url) {
    MainLoop::post([this, alive = lifetimeToken(), loadNumber = mLoadNumber, url, file = File::fromURL(url)] {
        if (alive.expired() || loadNumber != mLoadNumber) return;
        if (file) {
            deliverFile(*file, url);
            return;
        }
        SecurityErrorEvent refused(SecurityErrorEvent::SECURITY_ERROR,
                                   "Error #2048: Security sandbox violation: cannot load data from " + url + ".",
                                   SECURITY_ERROR_ID);
        dispatchForLoad(refused, loadNumber);
    });
}

void URLLoader::deliverFile(const File& file, const std::string& url) {
    const unsigned loadNumber = mLoadNumber;
    std::shared_ptr<Bytes> bytes;
    try {
        bytes = std::make_shared<Bytes>(file.readBytes());
    } catch (const Error&) {
        reportStreamError(url, loadNumber);
        return;
    }
    const auto size = static_cast<double>(bytes->size());
    if (!reportProgress(size, size, loadNumber)) return;
    mData = std::move(bytes);
    NativeEvent complete(COMPLETE);
    dispatchForLoad(complete, loadNumber);
}

// Called by CurlMulti after every step of the transfer: reports what is new since the last step.
void URLLoader::onTransferNews() {
    const unsigned loadNumber = mLoadNumber;
    if (!mStatusReported && mTransfer->hasFinalHeaders()) {
        mStatusReported = true;
        HTTPStatusEvent status(HTTPStatusEvent::HTTP_RESPONSE_STATUS, mTransfer->status(), mTransfer->headers(),
                               mTransfer->effectiveURL(), mTransfer->redirected());
        if (!dispatchForLoad(status, loadNumber)) return;
    }
    if (mTransfer->bytesLoaded() != mBytesLoaded) {
        if (!reportProgress(mTransfer->bytesLoaded(), mTransfer->bytesTotal(), loadNumber)) return;
    }
    if (mTransfer->finished()) finishTransfer(mUrl);
}

void URLLoader::finishTransfer(const std::string& url) {
    const unsigned loadNumber = mLoadNumber;
    const std::unique_ptr<HttpTransfer> transfer = std::move(mTransfer);
    if (!transfer->succeeded()) {
        reportStreamError(url, loadNumber);
        return;
    }
    mData = transfer->takeBody();
    NativeEvent complete(COMPLETE);
    dispatchForLoad(complete, loadNumber);
}

bool URLLoader::dispatchForLoad(NativeEvent& event, unsigned loadNumber) {
    const auto alive = lifetimeToken();
    UncaughtErrors::run([&] { dispatchEvent(event); });
    return !alive.expired() && loadNumber == mLoadNumber;
}

bool URLLoader::reportProgress(double loaded, double total, unsigned loadNumber) {
    mBytesLoaded = loaded;
    mBytesTotal = total;
    ProgressEvent progress(ProgressEvent::PROGRESS, loaded, total);
    return dispatchForLoad(progress, loadNumber);
}

void URLLoader::reportStreamError(const std::string& url, unsigned loadNumber) {
    IOErrorEvent failure(IOErrorEvent::IO_ERROR, "Error #2032: Stream Error. URL: " + url, STREAM_ERROR_ID);
    dispatchForLoad(failure, loadNumber);
}

}  // namespace platform
