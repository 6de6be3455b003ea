#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/AnimationCallback.h"
#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

// Calls a callback after a delay counted in advanced time, once or a number of times at a fixed
// interval. The last call raises "removeFromJuggler" first and then calls the callback.
class DelayedCall : public EventDispatcher, public IAnimatable {
public:
    // The callback is called with the elements of `args`; the delay is at least 0.0001 s.
    DelayedCall(AnimationCallback call, double delay, platform::ValueArray args = {});

    // Starts over with a repeat count of 1; listeners stay.
    DelayedCall& reset(AnimationCallback call, double delay, platform::ValueArray args = {});

    // Several calls can happen within one advance when it spans several intervals; the rest is
    // carried into the current interval. The caller keeps the call alive for the call (a juggler
    // does), since the callback may drop every other owner.
    void advanceTime(double time) override;
    // Makes the pending call now; does nothing once the last call is made.
    void complete();

    bool isComplete() const noexcept { return mRepeatCount == 1 && mCurrentTime >= mTotalTime; }
    double totalTime() const noexcept { return mTotalTime; }
    double currentTime() const noexcept { return mCurrentTime; }
    // Calls still to come: 1 = the next is the last, n > 1 = n more, 0 = without end.
    std::int32_t repeatCount() const noexcept { return mRepeatCount; }
    void setRepeatCount(std::int32_t count) noexcept { mRepeatCount = count; }

    // The pool of the juggler: the most recently pooled call reset with these values, or a new one
    // when the pool is empty. The pool never frees a call, so a stale handle stays valid.
    static std::shared_ptr<DelayedCall> fromPool(AnimationCallback call, double delay, platform::ValueArray args = {});
    // Drops the callback, its arguments and all listeners and keeps the call for fromPool (its
    // times and repeat count stay until it is reset). A call that no shared_ptr owns is cleared but
    // not kept.
    static void toPool(DelayedCall& call);

private:
    void finish();

    double mCurrentTime = 0.0;
    double mTotalTime = 0.0;
    AnimationCallback mCall;
    platform::ValueArray mArgs;
    std::int32_t mRepeatCount = 1;
};

}  // namespace vovuvuzo
