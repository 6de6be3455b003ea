#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/animation/AnimationCallback.h"
#include "engine/animation/DelayedCall.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/Tween.h"
#include "engine/animation/TweenProperty.h"
#include "engine/events/EventDispatcher.h"
#include "engine/utils/NumberProperties.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

// Advances an ordered list of animated objects by the same time on every advance, holding each of
// them (and so a tween's target) alive while it is in the list. Objects that are event dispatchers
// leave the list by raising "removeFromJuggler". The list may change during a pass: an object
// removed before its turn is not advanced, one added is first advanced in the next pass. Removal
// only empties a slot; the next pass closes the gaps in place, so a pass allocates nothing.
class Juggler : public IAnimatable, public platform::LifetimeTracked {
public:
    Juggler();
    Juggler(const Juggler&) = delete;
    Juggler& operator=(const Juggler&) = delete;
    ~Juggler() override = default;

    // Appends the object unless it is null or already in the list.
    void add(std::shared_ptr<IAnimatable> object);
    bool contains(const IAnimatable* object) const noexcept;
    // Stops listening to the object and empties its slot.
    void remove(IAnimatable* object);
    // Removes every tween of the target.
    void removeTweens(const NumberProperties* target);
    bool containsTweens(const NumberProperties* target) const noexcept;
    // Empties every slot.
    void purge();

    // Calls `call` with the further arguments after `delay` seconds, through a pooled delayed call
    // that goes back to its pool after the call. Null when `call` is empty.
    template <class... Args>
    std::shared_ptr<DelayedCall> delayCall(AnimationCallback call, double delay, Args&&... args) {
        return addPooledCall(std::move(call), delay, 1, platform::ValueArray{platform::Value(std::forward<Args>(args))...});
    }
    // As delayCall, `repeatCount` times (0: without end) at the interval.
    template <class... Args>
    std::shared_ptr<DelayedCall> repeatCall(AnimationCallback call, double interval, std::int32_t repeatCount = 0,
                                            Args&&... args) {
        return addPooledCall(std::move(call), interval, repeatCount,
                             platform::ValueArray{platform::Value(std::forward<Args>(args))...});
    }

    // A pooled tween of the target over `time` seconds, set up from the record in its order (see
    // TweenProperty) and added; it goes back to its pool when it completes. Argument errors
    // "target must not be null" and "Invalid property: <name>" for a name that is neither a
    // property of tweens nor one of the target; a rejected record sends the tween back to its pool.
    std::shared_ptr<Tween> tween(std::shared_ptr<NumberProperties> target, double time,
                                 std::initializer_list<TweenProperty> properties);
    std::shared_ptr<Tween> tween(std::shared_ptr<NumberProperties> target, double time,
                                 std::span<const TweenProperty> properties);

    // Advances every object of the list as it was when the pass began.
    void advanceTime(double time) override;
    // The sum of every time ever advanced.
    double elapsedTime() const noexcept { return mElapsedTime; }

protected:
    // The list itself, empty slots included.
    const std::vector<std::shared_ptr<IAnimatable>>& objects() const noexcept { return mObjects; }

private:
    std::shared_ptr<DelayedCall> addPooledCall(AnimationCallback call, double delay, std::int32_t repeatCount,
                                               platform::ValueArray args);
    void onRemove(Event& event);
    void stopListening(IAnimatable* object);
    std::size_t indexOf(const IAnimatable* object) const noexcept;

    std::vector<std::shared_ptr<IAnimatable>> mObjects;
    double mElapsedTime = 0.0;
    // One listener for every object, so that adding and removing it copies no callable.
    EventListener mRemoveListener;
};

}  // namespace vovuvuzo
