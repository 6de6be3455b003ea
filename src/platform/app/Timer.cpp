/*
 * Runs a repeating timer on TimerQueue. Each start or tick schedules one callback, and its id is
 * kept in mScheduled so that stop, a new delay or destruction can cancel it. A tick counts itself
 * and dispatches "timer". It then either completes or schedules the next tick against the previous
 * due time.
 */
#include "platform/app/Timer.h"

#include <cmath>

#include "platform/app/Clock.h"
#include "platform/app/TimerEvent.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/util/Error.h"

namespace platform {

Timer::Timer(double delay, int repeatCount) : mDelay(checkedDelay(delay)), mRepeatCount(repeatCount) {}

Timer::~Timer() { TimerQueue::cancel(mScheduled); }

double Timer::checkedDelay(double delay) {
    if (!std::isfinite(delay) || delay < 0.0) {
        throw RangeError("Error #2066: The Timer delay specified is out of range.", 2066);
    }
    return delay;
}

void Timer::setDelay(double delay) {
    mDelay = checkedDelay(delay);
    if (mRunning) {
        TimerQueue::cancel(mScheduled);
        scheduleTick(mDelay);
    }
}

void Timer::start() {
    if (mRunning) return;
    mRunning = true;
    scheduleTick(mDelay);
}

void Timer::stop() noexcept {
    mRunning = false;
    TimerQueue::cancel(mScheduled);
    // Zeroed so that a later cancel and the check after a tick see no pending callback.
    mScheduled = 0;
}

void Timer::reset() noexcept {
    stop();
    mCurrentCount = 0;
}

void Timer::scheduleTick(double delay) {
    const double due = Clock::realTime().milliseconds() + delay;
    // A callback that runs after the timer is gone finds its token expired and does nothing.
    mScheduled = TimerQueue::schedule(delay, [this, alive = lifetimeToken(), due] {
        if (!alive.expired()) tick(due);
    });
}

void Timer::tick(double due) {
    mScheduled = 0;
    ++mCurrentCount;
    TimerEvent timer(TimerEvent::TIMER);
    UncaughtErrors::run([&] { dispatchEvent(timer); });
    // A listener may have stopped, reset or restarted the timer.
    if (!mRunning || mScheduled != 0) return;
    if (isComplete()) {
        mRunning = false;
        TimerEvent complete(TimerEvent::TIMER_COMPLETE);
        UncaughtErrors::run([&] { dispatchEvent(complete); });
        return;
    }
    // Keep the cadence of the due times; after a late tick, count a whole delay from now.
    const double now = Clock::realTime().milliseconds();
    const double next = due + mDelay;
    // With delay 100 and due 1000, a tick at now 1030 schedules 70 ms, and one at now 1150
    // schedules a full 100.
    scheduleTick(next > now ? next - now : mDelay);
}

}  // namespace platform
