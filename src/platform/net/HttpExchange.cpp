#include "platform/net/HttpExchange.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A body buffer this large is let go of a slice at a time when it grows: freeing it at once would
// unmap hundreds of megabytes in one call (about 170 ms a GiB), which holds the process's address
// space all that while, and any thread that maps or unmaps memory meanwhile, the main thread among
// them, waits that long.
constexpr std::size_t LARGE_BUFFER_BYTES = 32u << 20;
// Giving back this much holds the address space for a few milliseconds at most.
constexpr std::size_t RELEASE_SLICE_BYTES = 8u << 20;

// Gives the whole pages inside `buffer`'s room back to the kernel, a slice a call, so that freeing
// the buffer then unmaps memory that holds no pages; its contents read as zeros after.
template <class Buffer>
void releasePages(Buffer& buffer) noexcept {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t end = (start + buffer.capacity()) & ~(page - 1);
    for (std::uintptr_t at = (start + page - 1) & ~(page - 1); at < end; at += RELEASE_SLICE_BYTES) {
        madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(RELEASE_SLICE_BYTES, end - at), MADV_DONTNEED);
    }
}

// Appends to the body, growing a large one as it would grow on its own (to twice its room), but
// letting go of the old room a slice at a time.
template <class Buffer>
void append(Buffer& buffer, const char* data, std::size_t length) {
    if (buffer.capacity() < LARGE_BUFFER_BYTES || length <= buffer.capacity() - buffer.size()) {
        buffer.insert(buffer.end(), data, data + length);
        return;
    }
    Buffer grown;
    grown.reserve(std::max(2 * buffer.capacity(), buffer.size() + length));
    grown.insert(grown.end(), buffer.begin(), buffer.end());
    grown.insert(grown.end(), data, data + length);
    releasePages(buffer);
    buffer.swap(grown);
}

}  // namespace

std::size_t HttpExchange::Head::bytes() const noexcept {
    std::size_t total = effectiveURL.size();
    for (const URLRequestHeader& header : headers) total += header.name.size() + header.value.size();
    return total;
}

bool HttpExchange::succeeds(const Ending& ending, int status) noexcept {
    return (ending.result == CURLE_OK || ending.replyDropped) && !ending.outOfMemory && ending.sentTarget.empty() &&
           status >= 200 && status < 300;
}

void HttpExchange::setHead(Head head) {
    mFinalStatus = head.status;
    const std::lock_guard lock(mMutex);
    mHead = std::move(head);
}

// A buffer that cannot be had throws std::bad_alloc, or std::length_error past the most a buffer
// can hold; either leaves the exchange without a body, never the process.
bool HttpExchange::expectBody(std::size_t bytes) noexcept {
    try {
        if (mOrder.asText) {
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
        if (mReceived - mTaken >= HOLD_BYTES) {
            mPaused = true;
            return Offer::HELD_BACK;
        }
    }
    if (!grow(data, length)) return Offer::NO_ROOM;
    const std::lock_guard lock(mMutex);
    mReceived += length;
    return Offer::TAKEN;
}

bool HttpExchange::grow(const char* data, std::size_t length) noexcept {
    try {
        if (mOrder.asText) {
            append(mText, data, length);
        } else {
            append(mBody, data, length);
        }
        return true;
    } catch (const std::exception&) {
        letBodyGo();
        return false;
    }
}

void HttpExchange::letBodyGo() noexcept {
    Bytes().swap(mBody);
    std::string().swap(mText);
}

void HttpExchange::markResumed() {
    const std::lock_guard lock(mMutex);
    mPaused = false;
    mResumeAsked = false;
}

// The text's byte-order mark is dropped here, so that the main thread neither copies nor moves it.
void HttpExchange::finish(Ending ending) {
    if (!succeeds(ending, mFinalStatus)) {
        letBodyGo();
    } else if (mText.starts_with(BYTE_ORDER_MARK)) {
        mText.erase(0, BYTE_ORDER_MARK.size());
        mTextHadByteOrderMark = true;
    }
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

// Only a caller that changed the data format while loading has a body made in the other form.
HttpExchange::Bytes HttpExchange::takeBody() {
    if (!mOrder.asText) return std::move(mBody);
    const std::string text = std::move(mText);
    Bytes bytes;
    bytes.reserve((mTextHadByteOrderMark ? BYTE_ORDER_MARK.size() : 0) + text.size());
    if (mTextHadByteOrderMark) bytes.insert(bytes.end(), BYTE_ORDER_MARK.begin(), BYTE_ORDER_MARK.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::string HttpExchange::takeText() {
    if (mOrder.asText) return std::move(mText);
    const Bytes bytes = std::move(mBody);
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with(BYTE_ORDER_MARK)) text.erase(0, BYTE_ORDER_MARK.size());
    return text;
}

}  // namespace platform
