#include "platform/net/HttpExchange.h"

#include <algorithm>
#include <utility>

namespace platform {

std::size_t HttpExchange::Head::bytes() const noexcept {
    std::size_t total = effectiveURL.size();
    for (const URLRequestHeader& header : headers) total += header.name.size() + header.value.size();
    return total;
}

void HttpExchange::setHead(Head head) {
    const std::lock_guard lock(mMutex);
    mHead = std::move(head);
}

bool HttpExchange::offerBody(const char* data, std::size_t length) {
    {
        const std::lock_guard lock(mMutex);
        if (mReceived - mTaken >= HOLD_BYTES) {
            mPaused = true;
            return false;
        }
    }
    mBody.insert(mBody.end(), data, data + length);
    const std::lock_guard lock(mMutex);
    mReceived += length;
    return true;
}

void HttpExchange::markResumed() {
    const std::lock_guard lock(mMutex);
    mPaused = false;
    mResumeAsked = false;
}

void HttpExchange::finish(Ending ending) {
    const std::lock_guard lock(mMutex);
    mEnding = std::move(ending);
}

HttpExchange::HandOver HttpExchange::handOver(std::size_t budget) {
    const std::lock_guard lock(mMutex);
    HandOver taken;
    if (mHead) taken.head = std::exchange(mHead, std::nullopt);
    taken.bodyBytes = std::min(budget, mReceived - mTaken);
    mTaken += taken.bodyBytes;
    if (mTaken == mReceived && mEnding) taken.ending = std::exchange(mEnding, std::nullopt);
    if (mPaused && !mResumeAsked && mReceived - mTaken < HOLD_BYTES) {
        mResumeAsked = true;
        taken.resumable = true;
    }
    return taken;
}

}  // namespace platform
