/*
 * Runs one load at a time per loader and turns its outcome into events on later turns. load()
 * closes any earlier load, then picks HTTP (startTransfer, an HttpLoad whose callback
 * onTransferNews reports status, progress and the end) or a file (loadLocal, which reads on a
 * posted turn), and registers the loader in keptLoaders so that a shared_ptr keeps it alive until
 * endLoad or close lets go. mLoadNumber, raised by every close(), tags each posted task and each
 * dispatch; dispatchForLoad compares it after every listener call, so the work of a load that a
 * listener closed, replaced or destroyed stops at once.
 */
#include "platform/net/URLLoader.h"

#include <map>
#include <optional>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/Trace.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/fs/File.h"
#include "platform/net/CurlMulti.h"
#include "platform/net/HTTPStatusEvent.h"
#include "platform/net/HttpLoad.h"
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
        // A URL shorter than the scheme never matches.
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The loaders kept alive while they load, by address. Never destroyed, so that loaders still
// loading when the process ends stay valid through static destruction.
std::map<const URLLoader*, std::shared_ptr<URLLoader>>& keptLoaders() {
    static auto& kept = *new std::map<const URLLoader*, std::shared_ptr<URLLoader>>;
    return kept;
}

std::string withoutByteOrderMark(const std::vector<std::uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // Drops the UTF-8 byte-order mark EF BB BF only at the very start; one found later stays in
    // the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

bool isText(std::string_view format) { return format == URLLoaderDataFormat::TEXT; }

}  // namespace

URLLoader::URLLoader() : mDataFormat(URLLoaderDataFormat::BINARY) {}

URLLoader::~URLLoader() { close(); }

void URLLoader::setDataFormat(std::string_view format) {
    // On a rejected format mDataFormat keeps its previous value.
    if (format != URLLoaderDataFormat::BINARY && format != URLLoaderDataFormat::TEXT) {
        throw ArgumentError("Error #2008: Parameter dataFormat must be one of the accepted values.", 2008);
    }
    mDataFormat = format;
}

// A load that cannot be started for want of memory leaves nothing behind: the loader is closed and
// the std::bad_alloc reaches the caller.
void URLLoader::load(const URLRequest& request) {
    // Closing first raises the load number, so the previous load's pending tasks and callbacks
    // find a stale number and do nothing.
    close();
    try {
        mUrl = request.url();
        mBytesLoaded = mBytesTotal = 0.0;
        mStatusReported = false;
        if (isHttp(mUrl)) {
            startTransfer(request);
        } else {
            loadLocal(mUrl);
        }
        // Registered last, after the start succeeded; when anything before it throws, the catch
        // closes again, undoing a partial start and leaving no entry.
        keepWhileLoading();
    } catch (...) {
        close();
        throw;
    }
}

void URLLoader::close() noexcept {
    // Every posted task holding the old number now returns without effect.
    ++mLoadNumber;
    mHttpLoad.reset();
    letGo();
}

void URLLoader::keepWhileLoading() {
    // weak_from_this yields nothing for a loader not owned by a shared_ptr, so such a loader is
    // simply not kept and its owner must keep it alive.
    if (auto self = weak_from_this().lock()) keptLoaders()[this] = std::move(self);
}

// The last reference may be the kept one: it is dropped on a later turn, never while a member
// function of the loader runs.
void URLLoader::letGo() noexcept {
    const auto found = keptLoaders().find(this);
    if (found == keptLoaders().end()) return;
    std::shared_ptr<URLLoader> kept = std::move(found->second);
    keptLoaders().erase(found);
    // The empty task only carries the reference, which is released when the main loop is done with
    // the task.
    MainLoop::post([kept = std::move(kept)] {});
}

void URLLoader::loadLocal(const std::string& url) {
    // File::fromURL runs inside load(); the outcome and its events wait for a later turn. `alive`
    // covers a destroyed loader, `loadNumber` a closed or replaced load.
    MainLoop::post([this, alive = lifetimeToken(), loadNumber = mLoadNumber, url, file = File::fromURL(url)] {
        if (alive.expired() || loadNumber != mLoadNumber) return;
        // No file means the URL names no served location, which ends the load with a security
        // error rather than a stream error.
        if (file) {
            deliverFile(*file, url);
            return;
        }
        SecurityErrorEvent refused(SecurityErrorEvent::SECURITY_ERROR,
                                   "Error #2048: Security sandbox violation: cannot load data from " + url + ".",
                                   SECURITY_ERROR_ID);
        endLoad(refused, loadNumber);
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
    // A file is reported in a single progress event with loaded and total both its size; if a
    // listener ended the load there, the body is not stored.
    if (!reportProgress(size, size, loadNumber)) return;
    takeBody(std::move(bytes));
    NativeEvent complete(COMPLETE);
    endLoad(complete, loadNumber);
}

// Called by HttpHandOver on every turn of the transfer: reports what is new since the last turn.
void URLLoader::onTransferNews() {
    const unsigned loadNumber = mLoadNumber;
    // Reported once per load, since load() clears mStatusReported.
    if (!mStatusReported && mHttpLoad->hasFinalHeaders()) {
        mStatusReported = true;
        HTTPStatusEvent status(HTTPStatusEvent::HTTP_RESPONSE_STATUS, mHttpLoad->status(), mHttpLoad->headers(),
                               mHttpLoad->effectiveURL());
        if (!dispatchForLoad(status, loadNumber)) return;
    }
    // Progress is dispatched only when the byte count changed since the last report, so a turn
    // that brought only headers raises no progress event.
    if (mHttpLoad->bytesLoaded() != mBytesLoaded) {
        if (!reportProgress(mHttpLoad->bytesLoaded(), mHttpLoad->bytesTotal(), loadNumber)) return;
    }
    // Reached only when neither dispatch ended the load, so mHttpLoad is still set.
    if (mHttpLoad->finished()) finishTransfer(mUrl);
}

// Without a place among the waiting HTTP requests, the load fails on the next turn.
void URLLoader::startTransfer(const URLRequest& request) {
    // The data format as it stands now tells the HttpLoad which form to keep the body in.
    mHttpLoad = std::make_unique<HttpLoad>(request, isText(mDataFormat), [this] { onTransferNews(); });
    // A refused load has no place among the requests already waiting; it fails as a stream error
    // on the next turn, so load() itself raises no event.
    if (!mHttpLoad->refused()) return;
    mHttpLoad.reset();
    trace("[platform] HTTP request dropped: " + std::to_string(CurlMulti::MAX_WAITING) +
          " requests are already waiting. URL: " + mUrl);
    failOnNextTurn(mUrl);
}

void URLLoader::finishTransfer(const std::string& url) {
    const unsigned loadNumber = mLoadNumber;
    // Moving the HttpLoad out leaves mHttpLoad empty, so a listener of the final event can start a
    // new load without touching this one, which is freed on return.
    const std::unique_ptr<HttpLoad> load = std::move(mHttpLoad);
    if (!load->succeeded()) {
        traceRefusedReply(*load, url);
        reportStreamError(url, loadNumber);
        return;
    }
    if (isText(mDataFormat)) {
        // Only one of mText and mData is filled; the other keeps whatever it held before.
        mText = load->takeText();
    } else {
        mData = load->takeBody();
    }
    NativeEvent complete(COMPLETE);
    endLoad(complete, loadNumber);
}

// A reply refused for what it is, rather than for a failed exchange or an error status, is traced;
// so is, once per process, that network requests are off.
void URLLoader::traceRefusedReply(const HttpLoad& load, const std::string& url) {
    // A function-local flag, so the network-off reason is traced by the first failing load only,
    // for the rest of the process.
    static bool networkOffSaid = false;
    // The checks run in this order and only the first that holds is traced; a failed exchange or
    // an error status matches none and goes untraced.
    if (!load.networkOff().empty()) {
        if (!std::exchange(networkOffSaid, true)) trace("[platform] Network requests are off: " + load.networkOff());
    } else if (load.outOfMemory()) {
        trace("[platform] HTTP request failed: there is not enough memory for it. URL: " + url);
    } else if (!load.sentTarget().empty()) {
        trace("[platform] HTTP request failed: it was sent for " + load.sentTarget() +
              ", not for the address asked. URL: " + url);
    } else if (load.refusedLength() != 0) {
        // With a limit of 1000 and 5000 bytes announced, the trace says "longer than 1000 bytes";
        // an announced length within the limit was refused because this machine could not hold it.
        const std::uint64_t announced = load.refusedLength();
        trace("[platform] HTTP reply dropped: its body is announced as " + std::to_string(announced) + " bytes, " +
              (announced > load.replyLimit() ? "longer than " + std::to_string(load.replyLimit()) + " bytes"
                                             : std::string("more than this machine can hold")) +
              ". URL: " + url);
    } else if (load.replyTooLong()) {
        trace("[platform] HTTP reply dropped: its body is longer than " + std::to_string(load.replyLimit()) +
              " bytes. URL: " + url);
    } else if (load.headersTooLong()) {
        trace("[platform] HTTP reply dropped: its headers are longer than " +
              std::to_string(HttpTransfer::HEADER_LIMIT) + " bytes. URL: " + url);
    } else if (load.isRedirect()) {
        trace("[platform] HTTP redirect not followed: status " + std::to_string(load.status()) + ". URL: " + url);
    } else if (!load.refusedEncoding().empty()) {
        trace("[platform] HTTP reply dropped: it is encoded as " + load.refusedEncoding() +
              ", which was not asked for. URL: " + url);
    } else if (load.switchedProtocols()) {
        trace("[platform] HTTP reply dropped: it switches protocols (status 101), which was not asked for. URL: " +
              url);
    }
}

void URLLoader::failOnNextTurn(const std::string& url) {
    MainLoop::post([this, alive = lifetimeToken(), loadNumber = mLoadNumber, url] {
        // Same guards as in loadLocal: a destroyed loader or a newer load drops the failure.
        if (alive.expired() || loadNumber != mLoadNumber) return;
        reportStreamError(url, loadNumber);
    });
}

void URLLoader::takeBody(std::shared_ptr<Bytes> body) {
    if (isText(mDataFormat)) {
        // Text from a file is its raw bytes minus a leading byte-order mark, with no other
        // conversion.
        mText = withoutByteOrderMark(*body);
    } else {
        mData = std::move(body);
    }
}

void URLLoader::endLoad(NativeEvent& event, unsigned loadNumber) {
    if (dispatchForLoad(event, loadNumber)) letGo();
}

bool URLLoader::dispatchForLoad(NativeEvent& event, unsigned loadNumber) {
    // The token is taken before dispatch because a listener may destroy the loader.
    const auto alive = lifetimeToken();
    UncaughtErrors::run([&] { dispatchEvent(event); });
    // The && reads mLoadNumber only when the loader still exists.
    return !alive.expired() && loadNumber == mLoadNumber;
}

bool URLLoader::reportProgress(double loaded, double total, unsigned loadNumber) {
    // Stored before dispatch, so listeners reading bytesLoaded() and bytesTotal() see the new
    // values.
    mBytesLoaded = loaded;
    mBytesTotal = total;
    ProgressEvent progress(ProgressEvent::PROGRESS, loaded, total);
    return dispatchForLoad(progress, loadNumber);
}

void URLLoader::reportStreamError(const std::string& url, unsigned loadNumber) {
    IOErrorEvent failure(IOErrorEvent::IO_ERROR, "Error #2032: Stream Error. URL: " + url, STREAM_ERROR_ID);
    endLoad(failure, loadNumber);
}

}  // namespace platform
