/*
 * The network thread fills the exchange in a fixed order (setHead, then expectBody and offerBody
 * as the body arrives, markResumed after a pause, finish last), and the main thread drains it
 * through handOver and, once the ending came, takes the body whole. Only the counters, head,
 * ending and pause flags sit behind the mutex; the body buffers are grown outside it, and the main
 * thread touches them only after finish. The received count rises only after the bytes are in the
 * buffer, so the main thread never counts bytes that are not there.
 */
#include "platform/net/HttpExchange.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "platform/net/BodyGrowth.h"

namespace platform {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace

// Counts the URL and every header name and value, without separators; HandOver::bytes charges this
// to the turn's share.
std::size_t HttpExchange::Head::bytes() const noexcept {
    std::size_t total = effectiveURL.size();
    for (const URLRequestHeader& header : headers) total += header.name.size() + header.value.size();
    return total;
}

// A dropped reply counts even when libcurl stopped it with an error; with no head the status is 0,
// so the exchange never succeeds.
bool HttpExchange::succeeds(const Ending& ending, int status) noexcept {
    return (ending.result == CURLE_OK || ending.replyDropped) && !ending.outOfMemory && ending.sentTarget.empty() &&
           status >= 200 && status < 300;
}

void HttpExchange::setHead(Head head) {
    // Kept outside the lock because only the network thread reads it, in finish().
    mFinalStatus = head.status;
    const std::lock_guard lock(mMutex);
    mHead = std::move(head);
}

// A buffer that cannot be had throws std::bad_alloc, or std::length_error past the most a buffer
// can hold; either leaves the exchange without a body, never the process.
bool HttpExchange::expectBody(std::size_t bytes) noexcept {
    try {
        if (mOrder.asText) {
            // Only the buffer the order asks for is given room.
            mText.reserve(bytes);
        } else {
            mBody.reserve(bytes);
        }
        return true;
    } catch (const std::exception&) {
        letBodyGo();
        return false;
    }
}

HttpExchange::Offer HttpExchange::offerBody(const char* data, std::size_t length) noexcept {
    {
        const std::lock_guard lock(mMutex);
        // Checked before the chunk is kept, so the untaken bytes can pass HOLD_BYTES by one chunk:
        // 250 KiB untaken plus a 16 KiB chunk leaves 266 KiB, and the next chunk is held back.
        if (mReceived - mTaken >= HOLD_BYTES) {
            mPaused = true;
            return Offer::HELD_BACK;
        }
    }
    // The copy runs outside the lock so that handOver() never waits on it.
    if (!grow(data, length)) return Offer::NO_ROOM;
    const std::lock_guard lock(mMutex);
    mReceived += length;
    return Offer::TAKEN;
}

bool HttpExchange::grow(const char* data, std::size_t length) noexcept {
    try {
        if (mOrder.asText) {
            BodyGrowth::append(mText, data, length, BodyGrowth::giveBackToKernel);
        } else {
            BodyGrowth::append(mBody, data, length, BodyGrowth::giveBackToKernel);
        }
        return true;
    } catch (const std::exception&) {
        letBodyGo();
        return false;
    }
}

void HttpExchange::letBodyGo() noexcept {
    // Swapping with empty buffers gives their capacity back, which clear() would keep.
    Bytes().swap(mBody);
    std::string().swap(mText);
}

void HttpExchange::markResumed() {
    const std::lock_guard lock(mMutex);
    // Clearing mResumeAsked lets a later pause ask for a resume again.
    mPaused = false;
    mResumeAsked = false;
}

// The text's byte-order mark is dropped here, so that the main thread neither copies nor moves it.
void HttpExchange::finish(Ending ending) {
    // A failed exchange's body is freed here, on the network thread.
    if (!succeeds(ending, mFinalStatus)) {
        letBodyGo();
    } else if (mText.starts_with(BYTE_ORDER_MARK)) {
        mText.erase(0, BYTE_ORDER_MARK.size());
        // Recorded so that takeBody() can put the mark back.
        mTextHadByteOrderMark = true;
    }
    const std::lock_guard lock(mMutex);
    // Published last; handOver() gives it only once every received byte is counted as taken.
    mEnding = std::move(ending);
}

HttpExchange::HandOver HttpExchange::handOver(std::size_t budget) {
    const std::lock_guard lock(mMutex);
    HandOver taken;
    // The head is given once; a later turn gets none.
    if (mHead) taken.head = std::exchange(mHead, std::nullopt);
    // With a budget of 100 and 300 bytes untaken, 100 are counted and the ending waits for a later
    // turn.
    taken.bodyBytes = std::min(budget, mReceived - mTaken);
    mTaken += taken.bodyBytes;
    if (mTaken == mReceived && mEnding) taken.ending = std::exchange(mEnding, std::nullopt);
    // Asked once per pause: mResumeAsked stays set until markResumed().
    if (mPaused && !mResumeAsked && mReceived - mTaken < HOLD_BYTES) {
        mResumeAsked = true;
        taken.resumable = true;
    }
    return taken;
}

// Only a caller that changed the data format while loading has a body made in the other form.
HttpExchange::Bytes HttpExchange::takeBody() {
    if (!mOrder.asText) return std::move(mBody);
    const std::string text = std::move(mText);
    Bytes bytes;
    // Room for the 3 mark bytes, when there were any, plus the text.
    bytes.reserve((mTextHadByteOrderMark ? BYTE_ORDER_MARK.size() : 0) + text.size());
    if (mTextHadByteOrderMark) bytes.insert(bytes.end(), BYTE_ORDER_MARK.begin(), BYTE_ORDER_MARK.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::string HttpExchange::takeText() {
    if (mOrder.asText) return std::move(mText);
    const Bytes bytes = std::move(mBody);
    std::string text(bytes.begin(), bytes.end());
    // A bytes body carries its mark, so it is stripped when turned into text.
    if (text.starts_with(BYTE_ORDER_MARK)) text.erase(0, BYTE_ORDER_MARK.size());
    return text;
}

}  // namespace platform
