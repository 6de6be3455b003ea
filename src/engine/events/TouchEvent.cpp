/*
 * Wraps a shared touch list as the event's data and answers per-object queries by checking each
 * touch's bubble chain and phase. dispatch walks one chain at a time and records every object it
 * reached, so when the processor sends the same event along several touches' chains an object
 * hears it once. recycle and restart let the processor reuse one event across passes: recycle
 * drops the visited objects and resets the base event, restart refreshes the key states and time
 * stamp from the same list.
 */
#include "engine/events/TouchEvent.h"

#include <algorithm>
#include <utility>

#include "engine/display/DisplayObject.h"
#include "engine/events/EventDispatcher.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

namespace {

// An empty phase matches any phase; otherwise the phase text must be equal.
bool matches(const Touch& touch, const DisplayObject& target, std::string_view phase) noexcept {
    return touch.isTouching(target) && (phase.empty() || touch.phase() == phase);
}

}  // namespace

// The base class is built before the members, so checked sees the list before mTouches takes it by
// move, and a null list or null touch throws before anything uses them.
TouchEvent::TouchEvent(std::string_view type, std::shared_ptr<TouchList> touches, bool shiftKey, bool ctrlKey,
                       bool bubbles)
    : Event(type, bubbles, platform::Value::reference(checked(touches))),
      mShiftKey(shiftKey),
      mCtrlKey(ctrlKey),
      mTouches(std::move(touches)) {
    updateTimestamp();
}

TouchEvent::TouchEvent(std::string_view type, TouchList touches, bool shiftKey, bool ctrlKey, bool bubbles)
    : TouchEvent(type, std::make_shared<TouchList>(std::move(touches)), shiftKey, ctrlKey, bubbles) {}

std::shared_ptr<TouchList> TouchEvent::checked(std::shared_ptr<TouchList> touches) {
    const auto isNull = [](const std::shared_ptr<Touch>& touch) { return !touch; };
    if (!touches || std::any_of(touches->begin(), touches->end(), isNull)) {
        throw platform::TypeError("Cannot access a property or method of a null object reference.");
    }
    return touches;
}

// Starting at -1 makes an empty list give -1; stamps 0.5 and 1.2 give 1.2. A NaN stamp never
// compares greater, so it never becomes the result.
void TouchEvent::updateTimestamp() noexcept {
    mTimestamp = -1.0;
    for (const std::shared_ptr<Touch>& touch : *mTouches) {
        if (touch->timestamp() > mTimestamp) mTimestamp = touch->timestamp();
    }
}

TouchList& TouchEvent::getTouches(const DisplayObject& target, std::string_view phase, TouchList& result) const {
    for (const std::shared_ptr<Touch>& touch : *mTouches) {
        if (matches(*touch, target, phase)) result.push_back(touch);
    }
    return result;
}

TouchList TouchEvent::getTouches(const DisplayObject& target, std::string_view phase) const {
    TouchList result;
    return getTouches(target, phase, result);
}

// The default id -1 accepts any id; with id 2 only the first matching touch whose id is 2 is
// returned.
std::shared_ptr<Touch> TouchEvent::getTouch(const DisplayObject& target, std::string_view phase,
                                            std::int32_t id) const {
    for (const std::shared_ptr<Touch>& touch : *mTouches) {
        if (matches(*touch, target, phase) && (id < 0 || touch->id() == id)) return touch;
    }
    return nullptr;
}

bool TouchEvent::interactsWith(const DisplayObject& target) const noexcept {
    return std::any_of(mTouches->begin(), mTouches->end(), [&target](const std::shared_ptr<Touch>& touch) {
        return touch->isTouching(target) && touch->phase() != TouchPhase::ENDED;
    });
}

bool TouchEvent::wasVisited(const EventDispatcher& object) const noexcept {
    return std::any_of(mVisitedObjects.begin(), mVisitedObjects.end(),
                       [&object](const std::shared_ptr<EventDispatcher>& visited) { return visited.get() == &object; });
}

// A non-bubbling event gets count 1, so only the chain's first object is invoked. The previous
// target is restored on normal exit and on exceptions, so a dispatch nested inside a listener
// leaves the outer dispatch's target as it was.
void TouchEvent::dispatch(const Touch::BubbleChain& chain) {
    if (chain.empty()) return;
    const std::size_t count = bubbles() ? chain.size() : 1;
    EventDispatcher* const previousTarget = target();
    setTarget(chain.front().get());
    try {
        // Listeners may rebuild the chain (a touch given a new target): it is read by index and each
        // object is held while its listeners run.
        for (std::size_t index = 0; index < count && index < chain.size(); ++index) {
            const std::shared_ptr<EventDispatcher> object = chain[index];
            if (wasVisited(*object)) continue;
            const bool stops = object->invokeEvent(*this);
            // The object is recorded only after its listeners ran, so the same event dispatched
            // again from inside one of its own listeners still reaches it; the record also keeps
            // it alive until recycle.
            mVisitedObjects.push_back(object);
            if (stops) break;
        }
    } catch (...) {
        setTarget(previousTarget);
        throw;
    }
    setTarget(previousTarget);
}

// Reset keeps the same touch list as data, so the next pass sees that list as the processor
// updates it in place.
void TouchEvent::recycle() {
    mVisitedObjects.clear();
    reset(type(), bubbles(), platform::Value::reference(mTouches));
}

void TouchEvent::restart(bool shiftKey, bool ctrlKey) noexcept {
    mShiftKey = shiftKey;
    mCtrlKey = ctrlKey;
    updateTimestamp();
}

}  // namespace vovuvuzo
