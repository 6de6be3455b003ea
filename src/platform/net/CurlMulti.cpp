#include "platform/net/CurlMulti.h"

#include <curl/curl.h>

#include <map>
#include <vector>

#include "platform/app/TimerQueue.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

namespace {

struct State {
    CURLM* multi = nullptr;
    std::map<std::uint64_t, HttpTransfer*> transfers;
    std::uint64_t lastId = 0;
    std::uint32_t pollTimer = 0;
};

// Made on first use and kept for the life of the process, as libcurl's global state is.
State& state() {
    static State instance = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        State made;
        made.multi = curl_multi_init();
        return made;
    }();
    return instance;
}

}  // namespace

std::uint64_t CurlMulti::add(HttpTransfer& transfer) {
    State& current = state();
    const std::uint64_t id = ++current.lastId;
    curl_easy_setopt(transfer.handle(), CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    curl_multi_add_handle(current.multi, transfer.handle());
    current.transfers.emplace(id, &transfer);
    keepPolling();
    return id;
}

void CurlMulti::remove(std::uint64_t id) noexcept {
    State& current = state();
    const auto found = current.transfers.find(id);
    if (found == current.transfers.end()) return;
    curl_multi_remove_handle(current.multi, found->second->handle());
    current.transfers.erase(found);
}

void CurlMulti::poll() {
    State& current = state();
    int running = 0;
    curl_multi_perform(current.multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(current.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* privateData = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
        const auto found = current.transfers.find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(privateData)));
        if (found != current.transfers.end()) found->second->markFinished(message->data.result);
    }
    // A transfer's news may end other transfers or start new ones: walk the ids registered now and
    // skip those removed meanwhile.
    std::vector<std::uint64_t> ids;
    ids.reserve(current.transfers.size());
    for (const auto& entry : current.transfers) ids.push_back(entry.first);
    for (const std::uint64_t id : ids) {
        const auto found = current.transfers.find(id);
        if (found == current.transfers.end()) continue;
        const HttpTransfer::News news = found->second->news();
        UncaughtErrors::run(news);
    }
    keepPolling();
}

void CurlMulti::keepPolling() {
    State& current = state();
    if (current.transfers.empty() || TimerQueue::isScheduled(current.pollTimer)) return;
    current.pollTimer = TimerQueue::schedule(0.0, &CurlMulti::poll);
}

}  // namespace platform
