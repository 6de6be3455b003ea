#include "platform/net/HttpHandOver.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/net/HttpLoad.h"

namespace platform {

namespace {

struct State {
    std::map<std::uint64_t, HttpLoad*> loads;
    std::uint64_t lastId = 0;
    // The load served first on the next turn (or the next one registered after it).
    std::uint64_t firstServed = 0;
    std::uint32_t pollTimer = 0;
};

// Never destroyed: loaders still loading when the process ends may unregister during static
// destruction.
State& state() {
    static State& instance = *new State;
    return instance;
}

// The ids registered now, from the first to serve on, wrapping around.
std::vector<std::uint64_t> servingOrder(const State& current) {
    std::vector<std::uint64_t> ids;
    ids.reserve(current.loads.size());
    const auto first = current.loads.lower_bound(current.firstServed);
    for (auto at = first; at != current.loads.end(); ++at) ids.push_back(at->first);
    for (auto at = current.loads.begin(); at != first; ++at) ids.push_back(at->first);
    return ids;
}

}  // namespace

std::uint64_t HttpHandOver::add(HttpLoad& load) {
    State& current = state();
    if (current.loads.size() >= MAX_OPEN) return 0;
    const std::uint64_t id = ++current.lastId;
    current.loads.emplace(id, &load);
    try {
        keepPolling();
    } catch (...) {
        current.loads.erase(id);
        throw;
    }
    startTimeouts();
    return id;
}

void HttpHandOver::remove(std::uint64_t id) noexcept { state().loads.erase(id); }

// A load's news may end other loads or start new ones: walk the ids registered now and skip those
// removed meanwhile.
void HttpHandOver::poll() {
    State& current = state();
    if (current.loads.empty()) return;
    startTimeouts();
    std::size_t budget = TURN_RECEIVE_BYTES;
    const double now = Clock::realTime().milliseconds();
    for (const std::uint64_t id : servingOrder(current)) {
        const auto found = current.loads.find(id);
        if (found == current.loads.end()) continue;
        HttpLoad& load = *found->second;
        const bool hadBudget = budget > 0;
        budget -= std::min(budget, load.takeHandOver(budget));
        if (hadBudget && budget == 0) current.firstServed = id + 1;
        load.endIfOverdue(now);
        // Copied: the news may destroy the load.
        const HttpLoad::News news = load.news();
        UncaughtErrors::run(news);
    }
    keepPolling();
}

void HttpHandOver::startTimeouts() {
    State& current = state();
    const double now = Clock::realTime().milliseconds();
    std::size_t counted = 0;
    for (auto at = current.loads.begin(); at != current.loads.end() && counted < CurlMulti::MAX_IN_FLIGHT;
         ++at, ++counted) {
        at->second->startTimeout(now);
    }
}

void HttpHandOver::keepPolling() {
    State& current = state();
    if (current.loads.empty() || TimerQueue::isScheduled(current.pollTimer)) return;
    current.pollTimer = TimerQueue::schedule(0.0, &HttpHandOver::poll);
}

}  // namespace platform
