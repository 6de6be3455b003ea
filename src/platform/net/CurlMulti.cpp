#include "platform/net/CurlMulti.h"

#include <algorithm>
#include <new>

#include "platform/net/HttpExchange.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

namespace {

// What a transfer freed before its end is told.
constexpr CURLcode CUT_OFF = CURLE_ABORTED_BY_CALLBACK;

const HttpExchange* exchangeOf(CURL* handle) {
    void* privateData = nullptr;
    CurlLibrary::get().easyGetinfo(handle, CURLINFO_PRIVATE, &privateData);
    return static_cast<const HttpExchange*>(privateData);
}

}  // namespace

// libcurl makes a multi handle unless it cannot allocate for it.
CurlMulti::CurlMulti() : mMulti(CurlLibrary::get().multiInit()) {
    if (!mMulti) throw std::bad_alloc();
}

CurlMulti::~CurlMulti() {
    while (!mTransfers.empty()) end(mTransfers.begin()->first, CUT_OFF);
    CurlLibrary::get().multiCleanup(mMulti);
}

// What cannot be allocated leaves the transfer freed, and nothing else changed.
void CurlMulti::add(std::unique_ptr<HttpTransfer> transfer) {
    const HttpExchange* exchange = transfer->exchange();
    CurlLibrary::get().easySetopt(transfer->handle(), CURLOPT_PRIVATE, const_cast<HttpExchange*>(exchange));
    const auto added = mTransfers.emplace(exchange, Entry{std::move(transfer), false}).first;
    try {
        mWaiting.push_back(exchange);
    } catch (...) {
        mTransfers.erase(added);
        throw;
    }
    startWaiting();
}

void CurlMulti::cancel(const HttpExchange* exchange) noexcept {
    const auto found = mTransfers.find(exchange);
    if (found != mTransfers.end()) drop(found);
}

// A transfer libcurl cannot go on with ends with libcurl's error.
void CurlMulti::resume(const HttpExchange* exchange) {
    const auto found = mTransfers.find(exchange);
    if (found == mTransfers.end() || !found->second.inFlight) return;
    const CURLcode result = found->second.transfer->resume();
    if (result != CURLE_OK) end(exchange, result);
}

void CurlMulti::step() {
    int running = 0;
    CurlLibrary::get().multiPerform(mMulti, &running);
    readFinished();
    startWaiting();
}

void CurlMulti::wait(int milliseconds) {
    CurlLibrary::get().multiPoll(mMulti, nullptr, 0, milliseconds, nullptr);
}

void CurlMulti::wakeUp() noexcept { CurlLibrary::get().multiWakeup(mMulti); }

// A transfer libcurl cannot take in ends at once, with the error that says why.
void CurlMulti::startWaiting() {
    while (mInFlight < MAX_IN_FLIGHT && !mWaiting.empty()) {
        const HttpExchange* exchange = mWaiting.front();
        Entry& entry = mTransfers.at(exchange);
        mWaiting.pop_front();
        const CURLMcode added = CurlLibrary::get().multiAddHandle(mMulti, entry.transfer->handle());
        if (added != CURLM_OK) {
            entry.transfer->finish(added == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT);
            mTransfers.erase(exchange);
            continue;
        }
        entry.inFlight = true;
        ++mInFlight;
    }
}

void CurlMulti::readFinished() {
    int queued = 0;
    while (CURLMsg* message = CurlLibrary::get().multiInfoRead(mMulti, &queued)) {
        if (message->msg == CURLMSG_DONE) end(exchangeOf(message->easy_handle), message->data.result);
    }
}

void CurlMulti::end(const HttpExchange* exchange, CURLcode result) {
    const auto found = mTransfers.find(exchange);
    if (found == mTransfers.end()) return;
    found->second.transfer->finish(result);
    drop(found);
}

// Takes the transfer out of the multi handle, freeing its place, before its easy handle goes.
void CurlMulti::drop(std::map<const HttpExchange*, Entry>::iterator found) noexcept {
    if (found->second.inFlight) {
        CurlLibrary::get().multiRemoveHandle(mMulti, found->second.transfer->handle());
        --mInFlight;
    } else {
        std::erase(mWaiting, found->first);
    }
    mTransfers.erase(found);
}

}  // namespace platform
