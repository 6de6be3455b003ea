#include "engine/animation/DelayedCall.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/events/Event.h"

namespace vovuvuzo {

namespace {

// Calls given back with toPool, last in first out; the pool owns them and never lets one go but
// through fromPool.
std::vector<std::shared_ptr<DelayedCall>>& callPool() {
    static std::vector<std::shared_ptr<DelayedCall>> pool;
    return pool;
}

constexpr double MINIMUM_DELAY = 0.0001;

}  // namespace

DelayedCall::DelayedCall(AnimationCallback call, double delay, platform::ValueArray args) {
    reset(std::move(call), delay, std::move(args));
}

DelayedCall& DelayedCall::reset(AnimationCallback call, double delay, platform::ValueArray args) {
    mCurrentTime = 0.0;
    mTotalTime = std::max(delay, MINIMUM_DELAY);
    mCall = std::move(call);
    mArgs = std::move(args);
    mRepeatCount = 1;
    return *this;
}

void DelayedCall::advanceTime(double time) {
    while (true) {
        const double previousTime = mCurrentTime;
        mCurrentTime = std::min(mTotalTime, previousTime + time);
        const bool intervalCompleted = previousTime < mTotalTime && mCurrentTime >= mTotalTime;
        if (!intervalCompleted) return;
        if (mRepeatCount != 0 && mRepeatCount <= 1) {
            finish();
            return;
        }
        mCall(mArgs);
        if (mRepeatCount > 0) --mRepeatCount;
        mCurrentTime = 0.0;
        time = previousTime + time - mTotalTime;
    }
}

void DelayedCall::finish() {
    // The juggler drops (and its pool recycles) the call on the event, before the callback runs;
    // the callback may then schedule new calls, this very object among them.
    const AnimationCallback call = mCall;
    const platform::ValueArray args = mArgs;
    dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
    call(args);
}

void DelayedCall::complete() {
    const double restTime = mTotalTime - mCurrentTime;
    if (restTime > 0.0) advanceTime(restTime);
}

std::shared_ptr<DelayedCall> DelayedCall::fromPool(AnimationCallback call, double delay, platform::ValueArray args) {
    auto& pool = callPool();
    if (pool.empty()) return std::make_shared<DelayedCall>(std::move(call), delay, std::move(args));
    std::shared_ptr<DelayedCall> delayedCall = std::move(pool.back());
    pool.pop_back();
    delayedCall->reset(std::move(call), delay, std::move(args));
    return delayedCall;
}

void DelayedCall::toPool(DelayedCall& call) {
    call.mCall = nullptr;
    call.mArgs.clear();
    call.removeEventListeners();
    std::shared_ptr<EventDispatcher> owner = call.weak_from_this().lock();
    if (!owner) return;
    callPool().push_back(std::static_pointer_cast<DelayedCall>(std::move(owner)));
}

}  // namespace vovuvuzo
