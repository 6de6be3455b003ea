#include "platform/app/TimerQueue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

struct Entry {
    std::uint32_t id;
    double due;
    TimerQueue::Callback callback;
};

struct Queue {
    std::vector<Entry> entries;                         // in scheduling order
    std::vector<std::pair<double, std::uint32_t>> due;  // reused by every turn
    std::uint32_t lastId = 0;
};

Queue& queue() {
    static Queue instance;
    return instance;
}

std::vector<Entry>::iterator find(std::uint32_t id) {
    auto& entries = queue().entries;
    return std::find_if(entries.begin(), entries.end(), [id](const Entry& entry) { return entry.id == id; });
}

std::uint32_t nextId() noexcept {
    auto& last = queue().lastId;
    if (++last == 0) ++last;
    return last;
}

}  // namespace

std::uint32_t TimerQueue::schedule(double delay, Callback callback) {
    if (!(delay > 0.0)) delay = 0.0;
    const std::uint32_t id = nextId();
    queue().entries.push_back(Entry{id, Clock::realTime().milliseconds() + delay, std::move(callback)});
    return id;
}

void TimerQueue::cancel(std::uint32_t id) noexcept {
    // No callback has the id 0: a timer that never scheduled one leaves the queue untouched, even
    // while the process's statics are destroyed.
    if (id == 0) return;
    const auto found = find(id);
    if (found != queue().entries.end()) queue().entries.erase(found);
}

bool TimerQueue::isScheduled(std::uint32_t id) noexcept { return find(id) != queue().entries.end(); }

std::size_t TimerQueue::runDue() {
    Queue& state = queue();
    const double now = Clock::realTime().milliseconds();
    auto& due = state.due;
    due.clear();
    for (const Entry& entry : state.entries) {
        if (entry.due <= now) due.emplace_back(entry.due, entry.id);
    }
    // Entries are kept in scheduling order, so a stable sort keeps that order at equal times.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t ran = 0;
    for (std::size_t i = 0; i < due.size(); ++i) {
        const auto found = find(due[i].second);
        if (found == state.entries.end()) continue;  // cancelled by an earlier callback
        Callback callback = std::move(found->callback);
        state.entries.erase(found);
        UncaughtErrors::run(callback);
        ++ran;
    }
    return ran;
}

std::optional<double> TimerQueue::nextDueTime() noexcept {
    const auto& entries = queue().entries;
    if (entries.empty()) return std::nullopt;
    return std::min_element(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.due < b.due; })
        ->due;
}

void TimerQueue::clear() noexcept { queue().entries.clear(); }

}  // namespace platform
