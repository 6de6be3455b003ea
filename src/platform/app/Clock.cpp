/*
 * Keeps the two installed clocks and the clock observers in function-local statics, made on first
 * use. current() starts a RealClock lazily and realTime() falls back to current(). Installing a
 * game clock announces a move, and announceMove calls the observers only when the announcing clock
 * is the installed one.
 */
#include "platform/app/Clock.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/app/RealClock.h"

namespace platform {

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

std::shared_ptr<Clock>& installedRealTime() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

struct Observer {
    std::uint32_t id;
    std::function<void()> call;
};

std::vector<Observer>& observers() {
    static std::vector<Observer> list;
    return list;
}

// Pre-incremented in addObserver, so the first id handed out is 1.
std::uint32_t lastObserverId = 0;
}  // namespace

double Clock::dateMilliseconds() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Floors rather than truncates, so a time before 1970 still goes down to a whole millisecond.
    return static_cast<double>(std::chrono::floor<std::chrono::milliseconds>(now).count());
}

Clock& Clock::current() {
    auto& clock = installed();
    if (!clock) clock = std::make_shared<RealClock>();
    return *clock;
}

std::shared_ptr<Clock> Clock::install(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<RealClock>();
    // The new clock is in place before announceMove runs, so its check that it is the installed
    // clock passes.
    std::shared_ptr<Clock> previous = std::exchange(installed(), std::move(clock));
    installed()->announceMove();
    return previous;
}

Clock& Clock::realTime() {
    const auto& clock = installedRealTime();
    // With no real-time clock of its own, real time follows the game clock, a ManualClock included
    // when one is installed.
    return clock ? *clock : current();
}

std::shared_ptr<Clock> Clock::installRealTime(std::shared_ptr<Clock> clock) {
    return std::exchange(installedRealTime(), std::move(clock));
}

std::uint32_t Clock::addObserver(std::function<void()> observer) {
    const std::uint32_t id = ++lastObserverId;
    observers().push_back(Observer{id, std::move(observer)});
    return id;
}

void Clock::removeObserver(std::uint32_t id) noexcept {
    std::erase_if(observers(), [id](const Observer& observer) { return observer.id == id; });
}

void Clock::announceMove() const {
    if (observers().empty() || installed().get() != this) return;
    // An observer may add or remove observers, itself included: the ones registered now are called
    // unless removed meanwhile, each through a copy.
    std::vector<std::uint32_t> ids;
    ids.reserve(observers().size());
    for (const Observer& observer : observers()) ids.push_back(observer.id);
    for (const std::uint32_t id : ids) {
        const auto found = std::find_if(observers().begin(), observers().end(),
                                        [id](const Observer& observer) { return observer.id == id; });
        // Skips an id that an earlier observer of this round removed.
        if (found == observers().end()) continue;
        const std::function<void()> call = found->call;
        call();
    }
}

}  // namespace platform
