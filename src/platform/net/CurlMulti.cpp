#include "platform/net/CurlMulti.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

namespace {

struct Entry {
    HttpTransfer* transfer = nullptr;
    // In the multi handle: started and not yet finished.
    bool inFlight = false;
};

struct State {
    CURLM* multi = nullptr;
    std::map<std::uint64_t, Entry> transfers;
    std::deque<std::uint64_t> waiting;
    std::size_t inFlight = 0;
    std::uint64_t lastId = 0;
    std::uint32_t pollTimer = 0;
    std::size_t receivable = CurlMulti::TURN_RECEIVE_BYTES;
};

// Made on first use and never destroyed, as libcurl's global state is: loaders still loading when
// the process ends may unregister during static destruction.
State& state() {
    static State& instance = *[] {
        auto* made = new State;
        made->multi = CurlLibrary::get().multiInit();
        return made;
    }();
    return instance;
}

std::uint64_t idOf(CURL* handle) {
    void* privateData = nullptr;
    CurlLibrary::get().easyGetinfo(handle, CURLINFO_PRIVATE, &privateData);
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(privateData));
}

// Takes a finished or stopped transfer out of the multi handle, freeing its place.
void leaveFlight(State& current, Entry& entry) noexcept {
    if (!entry.inFlight) return;
    CurlLibrary::get().multiRemoveHandle(current.multi, entry.transfer->handle());
    entry.inFlight = false;
    --current.inFlight;
}

}  // namespace

std::uint64_t CurlMulti::add(HttpTransfer& transfer) {
    State& current = state();
    if (current.inFlight >= MAX_IN_FLIGHT && current.waiting.size() >= MAX_WAITING) return 0;
    const std::uint64_t id = ++current.lastId;
    CurlLibrary::get().easySetopt(transfer.handle(), CURLOPT_PRIVATE,
                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    current.transfers.emplace(id, Entry{&transfer, false});
    current.waiting.push_back(id);
    startWaiting();
    keepPolling();
    return id;
}

void CurlMulti::remove(std::uint64_t id) noexcept {
    State& current = state();
    const auto found = current.transfers.find(id);
    if (found == current.transfers.end()) return;
    leaveFlight(current, found->second);
    current.transfers.erase(found);
    std::erase(current.waiting, id);
}

void CurlMulti::poll() {
    State& current = state();
    if (current.transfers.empty()) return;
    current.receivable = TURN_RECEIVE_BYTES;
    resumePaused();
    int running = 0;
    CurlLibrary::get().multiPerform(current.multi, &running);
    readFinished();
    endOverdue();
    startWaiting();
    deliverNews();
    keepPolling();
}

// The first delivery of a step always fits, so that libcurl's largest chunk never stalls a transfer.
bool CurlMulti::takeStepAllowance(std::size_t bytes) noexcept {
    State& current = state();
    const std::size_t cost = std::max(bytes, DELIVERY_BYTES);
    const bool stepBegins = current.receivable == TURN_RECEIVE_BYTES;
    if (cost > current.receivable && !stepBegins) return false;
    current.receivable -= std::min(cost, current.receivable);
    return true;
}

// The bytes a paused transfer held back come first in the new step.
void CurlMulti::resumePaused() {
    for (auto& [id, entry] : state().transfers) {
        if (entry.inFlight && entry.transfer->paused()) entry.transfer->resume();
    }
}

void CurlMulti::startWaiting() {
    State& current = state();
    while (current.inFlight < MAX_IN_FLIGHT && !current.waiting.empty()) {
        Entry& entry = current.transfers.at(current.waiting.front());
        current.waiting.pop_front();
        entry.transfer->start();
        CurlLibrary::get().multiAddHandle(current.multi, entry.transfer->handle());
        entry.inFlight = true;
        ++current.inFlight;
    }
}

void CurlMulti::readFinished() {
    State& current = state();
    int queued = 0;
    while (CURLMsg* message = CurlLibrary::get().multiInfoRead(current.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto found = current.transfers.find(idOf(message->easy_handle));
        if (found == current.transfers.end()) continue;
        found->second.transfer->markFinished(message->data.result);
        leaveFlight(current, found->second);
    }
}

// The total timeout runs on the installed Clock, so a manual clock decides it in tests and
// headless runs; libcurl also holds each transfer to it in real time.
void CurlMulti::endOverdue() {
    State& current = state();
    const double now = Clock::current().milliseconds();
    for (auto& [id, entry] : current.transfers) {
        if (!entry.inFlight || now < entry.transfer->deadline()) continue;
        entry.transfer->markFinished(CURLE_OPERATION_TIMEDOUT);
        leaveFlight(current, entry);
    }
}

// A transfer's news may end other transfers or start new ones: walk the ids registered now and
// skip those removed meanwhile. Waiting transfers have no news.
void CurlMulti::deliverNews() {
    State& current = state();
    std::vector<std::uint64_t> ids;
    ids.reserve(current.transfers.size());
    for (const auto& [id, entry] : current.transfers) {
        if (entry.transfer->started()) ids.push_back(id);
    }
    for (const std::uint64_t id : ids) {
        const auto found = current.transfers.find(id);
        if (found == current.transfers.end()) continue;
        const HttpTransfer::News news = found->second.transfer->news();
        UncaughtErrors::run(news);
    }
}

void CurlMulti::keepPolling() {
    State& current = state();
    if (current.transfers.empty() || TimerQueue::isScheduled(current.pollTimer)) return;
    current.pollTimer = TimerQueue::schedule(0.0, &CurlMulti::poll);
}

}  // namespace platform
