#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// The process-wide timers of the run loop: callbacks due at a time of the Clock of real time. Each
// turn of the run loop runs the timers that were due when the turn began, earliest first (in
// scheduling order at equal times); a timer scheduled while they run waits for the next turn,
// whatever its delay. An error escaping a callback is traced and the turn goes on.
// Main thread only.
class TimerQueue {
public:
    using Callback = std::function<void()>;

    TimerQueue() = delete;

    // Schedules `callback` `delay` ms from now (negative or not a number: 0). Returns its id,
    // never 0.
    static std::uint32_t schedule(double delay, Callback callback);
    // Forgets a scheduled callback; unknown ids (0, already run) are ignored.
    static void cancel(std::uint32_t id) noexcept;
    static bool isScheduled(std::uint32_t id) noexcept;

    // Runs the callbacks due now; returns how many ran.
    static std::size_t runDue();
    // The time of the earliest scheduled callback.
    static std::optional<double> nextDueTime() noexcept;
    // Forgets every scheduled callback (tests).
    static void clear() noexcept;
};

// The runtime's setTimeout: calls `callback` once, `delay` ms from now, on a later turn of the run
// loop (never inside this call). Returns the id for clearTimeout.
inline std::uint32_t setTimeout(std::function<void()> callback, double delay) {
    return TimerQueue::schedule(delay, std::move(callback));
}

inline void clearTimeout(std::uint32_t id) noexcept { TimerQueue::cancel(id); }

}  // namespace platform
