/*
 * Each load makes one shared exchange from its request, registers with HttpHandOver and only then
 * queues the exchange on the network thread; a zero id means it was refused and nothing is queued.
 * HttpHandOver then calls takeHandOver, startTimeout and endIfOverdue on its turns, and the load
 * keeps what those bring (head, bytes counted, ending) for its accessors to read.
 */
#include "platform/net/HttpLoad.h"

#include <utility>

#include "platform/net/HttpHandOver.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLRequestMethod.h"

namespace platform {

namespace {

HttpExchange::Order orderOf(const URLRequest& request, bool asText) {
    // Only a POST carries the request body; any other method sends none.
    const bool post = request.method() == URLRequestMethod::POST;
    return HttpExchange::Order{request.url(),
                               post,
                               post ? request.body() : std::string(),
                               request.contentType(),
                               request.connectTimeout(),
                               request.totalTimeout(),
                               request.replyLimit(),
                               request.dropsReply(),
                               asText};
}

}  // namespace

HttpLoad::HttpLoad(const URLRequest& request, bool asText, News news)
    : mExchange(std::make_shared<HttpExchange>(orderOf(request, asText))), mNews(std::move(news)) {
    mId = HttpHandOver::add(*this);
    if (mId == 0) return;
    // A throwing constructor runs no destructor, so the registration is undone here before
    // rethrowing.
    try {
        NetworkThread::add(mExchange);
    } catch (...) {
        HttpHandOver::remove(mId);
        throw;
    }
}

// Unless the network thread handed the ending over, the exchange goes to it with the message, so
// that a body it still holds is freed there.
HttpLoad::~HttpLoad() {
    // A refused load was never registered nor queued, so it has nothing to undo.
    if (refused()) return;
    HttpHandOver::remove(mId);
    // Once the ending was handed over, the network thread has already freed the transfer.
    if (!mEndingHandedOver) NetworkThread::cancel(std::move(mExchange));
}

const std::vector<URLRequestHeader>& HttpLoad::headers() const noexcept {
    // Static empty values keep the returned references valid before any head came.
    static const std::vector<URLRequestHeader> none;
    return mHead ? mHead->headers : none;
}

const std::string& HttpLoad::effectiveURL() const noexcept {
    static const std::string none;
    return mHead ? mHead->effectiveURL : none;
}

const std::string& HttpLoad::refusedEncoding() const noexcept {
    static const std::string none;
    return mEnding ? mEnding->refusedEncoding : none;
}

const std::string& HttpLoad::sentTarget() const noexcept {
    static const std::string none;
    return mEnding ? mEnding->sentTarget : none;
}

const std::string& HttpLoad::networkOff() const noexcept {
    static const std::string none;
    return mEnding ? mEnding->networkOff : none;
}

std::shared_ptr<HttpLoad::Bytes> HttpLoad::takeBody() {
    // A load that did not succeed gets a new empty buffer rather than a null pointer.
    return succeeded() ? std::make_shared<Bytes>(mExchange->takeBody()) : std::make_shared<Bytes>();
}

std::string HttpLoad::takeText() { return succeeded() ? mExchange->takeText() : std::string(); }

bool HttpLoad::succeeded() const noexcept { return mEnding && HttpExchange::succeeds(*mEnding, status()); }

std::size_t HttpLoad::takeHandOver(std::size_t budget) {
    // A finished load, timed out included, takes nothing and returns 0, leaving the turn's budget
    // whole.
    if (finished()) return 0;
    HttpExchange::HandOver taken = mExchange->handOver(budget);
    mBytesTaken += taken.bodyBytes;
    if (taken.head) mHead = std::move(taken.head);
    if (taken.ending) {
        mEnding = std::move(taken.ending);
        mEndingHandedOver = true;
    }
    // The exchange sets resumable at most once per pause, so the network thread is asked once.
    if (taken.resumable) NetworkThread::resume(mExchange);
    return taken.bytes();
}

void HttpLoad::startTimeout(double now) {
    // Set once: later turns calling again keep the first deadline; now 1000 with a total timeout
    // of 500 gives 1500.
    if (!mDeadline) mDeadline = now + mExchange->order().totalTimeout;
}

void HttpLoad::endIfOverdue(double now) {
    // Reaching the deadline exactly counts as overdue.
    if (finished() || !mDeadline || now < *mDeadline) return;
    // The timeout ending carries only its result; the network thread is still told to free the
    // transfer.
    mEnding = HttpExchange::Ending{CURLE_OPERATION_TIMEDOUT};
    NetworkThread::cancel(mExchange);
}

}  // namespace platform
