#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/util/NumberConversion.h"

namespace platform {

// The time the runtime runs on: milliseconds since the clock started. Every time reading of the
// platform goes through an installed clock: a RealClock by default; tests and headless runs install
// a ManualClock and step it. Two clocks can be installed:
// - current(), the game's time: getTimer, the engine's passed time, the calendar;
// - realTime(), the time of the world outside: timers and timeouts, and the frame counters. It is
//   current() unless a clock of its own is installed, as a window does, whose game time moves in
//   fixed steps that may fall behind real time (slow frames, stalls, a game at rest).
// Main thread only.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    virtual double milliseconds() const = 0;
    // Returns once the clock reads at least `time` (milliseconds): a real clock sleeps, a manual
    // clock moves to it. Does nothing when that time has passed.
    virtual void waitUntil(double time) = 0;
    // The calendar time, as the runtime's Date reads it: whole milliseconds since 1970-01-01
    // 00:00:00 UTC, from the system's wall clock unless a clock keeps its own.
    virtual double dateMilliseconds() const;

    // The installed clock; a RealClock started on first use until another is installed.
    static Clock& current();
    // Installs `clock` (null: a new RealClock) and returns the previous one.
    static std::shared_ptr<Clock> install(std::shared_ptr<Clock> clock);
    // The clock of real time: the one installed by installRealTime, else current().
    static Clock& realTime();
    // Installs the clock of real time (null: real time is current() again) and returns the previous
    // one (null for none).
    static std::shared_ptr<Clock> installRealTime(std::shared_ptr<Clock> clock);

    // Calls `observer` each time the installed clock has moved (a manual clock when it is stepped,
    // a real clock when waitUntil() returns) and when a clock is installed. Returns the id for
    // removeObserver (never 0).
    static std::uint32_t addObserver(std::function<void()> observer);
    static void removeObserver(std::uint32_t id) noexcept;

protected:
    // Tells the observers that this clock moved, when it is the installed one.
    void announceMove() const;
};

// The runtime's getTimer(): whole milliseconds since the clock started.
inline int getTimer() { return toInt32(Clock::current().milliseconds()); }

}  // namespace platform
