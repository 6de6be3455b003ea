/*
 * Keeps a list of animated objects, advances them together, and builds tweens and delayed calls
 * from their pools. Objects enter through add, which subscribes dispatchers to one shared remove
 * listener; remove, removeTweens, purge and an object's own "removeFromJuggler" event only empty
 * its slot. advanceTime walks the list, closes the gaps as it goes and appends objects added
 * mid-pass behind the others. Pooled objects get a listener that returns them to their pool, ahead
 * of the juggler's own, and a tween record entry becomes a tween setting, a read-only error, an
 * animated target property or an argument error.
 */
#include "engine/animation/Juggler.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/events/Event.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// indexOf returns this when no slot holds the pointer; it is the largest size_t, which no real
// index reaches.
constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

// Registered on pooled objects before the juggler's own listener, so an object is back in its pool
// by the time the juggler takes it out of the list.
const EventListener& pooledTweenListener() {
    // Created once on first use and shared by every pooled tween, so each registration passes the
    // same listener; a target that is not a Tween is ignored.
    static const EventListener listener = EventListener::of([](Event& event) {
        if (auto* tween = dynamic_cast<Tween*>(event.target())) Tween::toPool(*tween);
    });
    return listener;
}

const EventListener& pooledCallListener() {
    // The same for the delayed calls that addPooledCall takes from the pool.
    static const EventListener listener = EventListener::of([](Event& event) {
        if (auto* call = dynamic_cast<DelayedCall*>(event.target())) DelayedCall::toPool(*call);
    });
    return listener;
}

[[noreturn]] void rejectValue(const TweenProperty& property) {
    throw platform::TypeError("Type Coercion failed: cannot assign the value to '" + std::string(property.name) + "'");
}

// A record value held as a callback, transition function or tween where a plain value is expected
// is a TypeError, not a conversion.
const platform::Value& plainValue(const TweenProperty& property) {
    const auto* value = std::get_if<platform::Value>(&property.value);
    if (!value) rejectValue(property);
    return *value;
}

AnimationCallback callbackValue(const TweenProperty& property) {
    if (const auto* callback = std::get_if<AnimationCallback>(&property.value)) return *callback;
    // A null or undefined value clears the callback; any other plain value, a number for instance,
    // is rejected.
    if (plainValue(property).isNullish()) return nullptr;
    rejectValue(property);
}

platform::ValueArray argumentsValue(const TweenProperty& property) {
    const platform::Value& value = plainValue(property);
    // A nullish value gives no arguments, an array is copied, and anything else is rejected.
    if (value.isNullish()) return {};
    if (!value.isArray()) rejectValue(property);
    return value.asArray();
}

TransitionFunction transitionFunctionValue(const TweenProperty& property) {
    if (const auto* function = std::get_if<TransitionFunction>(&property.value)) return *function;
    if (plainValue(property).isNullish()) return nullptr;
    rejectValue(property);
}

std::shared_ptr<Tween> tweenValue(const TweenProperty& property) {
    if (const auto* tween = std::get_if<std::shared_ptr<Tween>>(&property.value)) return *tween;
    if (plainValue(property).isNullish()) return nullptr;
    rejectValue(property);
}

// A value for an animated property: numbers as they are, anything else 0.
double animatedValue(const TweenProperty& property) {
    const auto* value = std::get_if<platform::Value>(&property.value);
    // Never throws: a string, a boolean, a nullish value or any non-Value alternative animates
    // toward 0.
    return value && value->isNumber() ? value->toNumber() : 0.0;
}

using TweenSetter = void (*)(Tween&, const TweenProperty&);

// The properties of tweens that a record may set.
constexpr std::array<std::pair<std::string_view, TweenSetter>, 16> TWEEN_SETTERS{{
    {"delay", [](Tween& tween, const TweenProperty& property) { tween.setDelay(plainValue(property).toNumber()); }},
    {"repeatCount",
     [](Tween& tween, const TweenProperty& property) { tween.setRepeatCount(plainValue(property).toInt()); }},
    {"repeatDelay",
     [](Tween& tween, const TweenProperty& property) { tween.setRepeatDelay(plainValue(property).toNumber()); }},
    {"reverse", [](Tween& tween, const TweenProperty& property) { tween.setReverse(plainValue(property).toBoolean()); }},
    {"roundToInt",
     [](Tween& tween, const TweenProperty& property) { tween.setRoundToInt(plainValue(property).toBoolean()); }},
    {"transition",
     [](Tween& tween, const TweenProperty& property) { tween.setTransition(plainValue(property).toString()); }},
    {"transitionFunc",
     [](Tween& tween, const TweenProperty& property) { tween.setTransitionFunc(transitionFunctionValue(property)); }},
    {"onStart", [](Tween& tween, const TweenProperty& property) { tween.setOnStart(callbackValue(property)); }},
    {"onUpdate", [](Tween& tween, const TweenProperty& property) { tween.setOnUpdate(callbackValue(property)); }},
    {"onRepeat", [](Tween& tween, const TweenProperty& property) { tween.setOnRepeat(callbackValue(property)); }},
    {"onComplete", [](Tween& tween, const TweenProperty& property) { tween.setOnComplete(callbackValue(property)); }},
    {"onStartArgs",
     [](Tween& tween, const TweenProperty& property) { tween.setOnStartArgs(argumentsValue(property)); }},
    {"onUpdateArgs",
     [](Tween& tween, const TweenProperty& property) { tween.setOnUpdateArgs(argumentsValue(property)); }},
    {"onRepeatArgs",
     [](Tween& tween, const TweenProperty& property) { tween.setOnRepeatArgs(argumentsValue(property)); }},
    {"onCompleteArgs",
     [](Tween& tween, const TweenProperty& property) { tween.setOnCompleteArgs(argumentsValue(property)); }},
    {"nextTween", [](Tween& tween, const TweenProperty& property) { tween.setNextTween(tweenValue(property)); }},
}};

// Properties of tweens that can only be read.
constexpr std::array<std::string_view, 5> READ_ONLY_TWEEN_PROPERTIES{"target", "totalTime", "currentTime",
                                                                     "progress", "isComplete"};

// Order matters: tween settings win over a target property of the same name, and read-only names
// fail before the target is asked. For example {"alpha", 0.5} on a target with a number alpha ends
// in animate("alpha", 0.5), while {"currentTime", 1} throws IllegalOperationError. The target is
// checked with the name after Tween::getPropertyName, but animate receives the name as given.
void applyProperty(Tween& tween, const NumberProperties& target, const TweenProperty& property) {
    // A linear, case-sensitive search over the 16 names.
    const auto setter = std::find_if(TWEEN_SETTERS.begin(), TWEEN_SETTERS.end(),
                                     [&](const auto& entry) { return entry.first == property.name; });
    if (setter != TWEEN_SETTERS.end()) {
        setter->second(tween, property);
    } else if (std::find(READ_ONLY_TWEEN_PROPERTIES.begin(), READ_ONLY_TWEEN_PROPERTIES.end(), property.name) !=
               READ_ONLY_TWEEN_PROPERTIES.end()) {
        throw platform::IllegalOperationError("Illegal write to read-only property: " + std::string(property.name));
    } else if (target.hasNumber(Tween::getPropertyName(property.name))) {
        tween.animate(property.name, animatedValue(property));
    } else {
        throw platform::ArgumentError("Invalid property: " + std::string(property.name));
    }
}

}  // namespace

// The listener is built once; add and stopListening both pass this same object, so a removal
// matches the registration.
Juggler::Juggler() : mRemoveListener(EventListener::of(*this, [this](Event& event) { onRemove(event); })) {}

void Juggler::add(std::shared_ptr<IAnimatable> object) {
    // The duplicate check scans the whole list, empty slots included, so adding is linear in its
    // length.
    if (!object || contains(object.get())) return;
    // The pointer is taken before the shared_ptr is moved into the list.
    IAnimatable* const added = object.get();
    mObjects.push_back(std::move(object));
    if (auto* dispatcher = dynamic_cast<EventDispatcher*>(added)) {
        // Objects that are not dispatchers get no listener and leave only through remove,
        // removeTweens or purge.
        dispatcher->addEventListener(Event::REMOVE_FROM_JUGGLER, mRemoveListener);
    }
}

bool Juggler::contains(const IAnimatable* object) const noexcept {
    // Null is refused here because indexOf(nullptr) would match the first empty slot.
    return object && indexOf(object) != NOT_FOUND;
}

void Juggler::remove(IAnimatable* object) {
    if (!object) return;
    // The object is unsubscribed even when it is not in the list.
    stopListening(object);
    const std::size_t index = indexOf(object);
    if (index == NOT_FOUND) return;
    // Released last: this may be the object's last owner.
    const std::shared_ptr<IAnimatable> removed = std::move(mObjects[index]);
}

void Juggler::removeTweens(const NumberProperties* target) {
    if (!target) return;
    // Counting down, the test sees 0 and stops before the decrement could wrap.
    for (std::size_t index = mObjects.size(); index-- > 0;) {
        auto* tween = dynamic_cast<Tween*>(mObjects[index].get());
        // Empty slots and non-tweens cast to null and are skipped; only the target pointer is
        // compared.
        if (!tween || tween->target().get() != target) continue;
        stopListening(tween);
        const std::shared_ptr<IAnimatable> removed = std::move(mObjects[index]);
    }
}

bool Juggler::containsTweens(const NumberProperties* target) const noexcept {
    if (!target) return false;
    return std::any_of(mObjects.rbegin(), mObjects.rend(), [&](const std::shared_ptr<IAnimatable>& object) {
        const auto* tween = dynamic_cast<const Tween*>(object.get());
        return tween && tween->target().get() == target;
    });
}

void Juggler::purge() {
    for (std::size_t index = mObjects.size(); index-- > 0;) {
        // Slots emptied earlier are skipped; the vector keeps its size until the next advanceTime
        // closes the gaps.
        if (!mObjects[index]) continue;
        stopListening(mObjects[index].get());
        const std::shared_ptr<IAnimatable> removed = std::move(mObjects[index]);
    }
}

std::shared_ptr<DelayedCall> Juggler::addPooledCall(AnimationCallback call, double delay, std::int32_t repeatCount,
                                                    platform::ValueArray args) {
    // An empty callback takes nothing from the pool.
    if (!call) return nullptr;
    std::shared_ptr<DelayedCall> delayedCall = DelayedCall::fromPool(std::move(call), delay, std::move(args));
    // Set after fromPool because reset puts the count back to 1.
    delayedCall->setRepeatCount(repeatCount);
    // Registered before add subscribes the juggler, so the call is back in its pool before the
    // juggler drops it.
    delayedCall->addEventListener(Event::REMOVE_FROM_JUGGLER, pooledCallListener());
    add(delayedCall);
    return delayedCall;
}

std::shared_ptr<Tween> Juggler::tween(std::shared_ptr<NumberProperties> target, double time,
                                      std::initializer_list<TweenProperty> properties) {
    // The initializer list's array lives until the call returns, so a span over it is enough.
    return tween(std::move(target), time, std::span<const TweenProperty>(properties.begin(), properties.size()));
}

std::shared_ptr<Tween> Juggler::tween(std::shared_ptr<NumberProperties> target, double time,
                                      std::span<const TweenProperty> properties) {
    if (!target) throw platform::ArgumentError("target must not be null");
    // The reference is taken before the shared_ptr moves into the tween, which keeps the target
    // alive from then on.
    const NumberProperties& animated = *target;
    std::shared_ptr<Tween> tween = Tween::fromPool(std::move(target), time);
    try {
        // Entries apply in record order, so a later setter entry of the same name overrides an
        // earlier one.
        for (const TweenProperty& property : properties) applyProperty(*tween, animated, property);
    } catch (...) {
        // Neither listener is registered and the tween is not yet in the list, so it goes straight
        // back to its pool and the error propagates.
        Tween::toPool(*tween);
        throw;
    }
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER, pooledTweenListener());
    add(tween);
    return tween;
}

void Juggler::advanceTime(double time) {
    // Objects appended during the pass lie at or beyond count and wait for the next pass.
    const std::size_t count = mObjects.size();
    // Elapsed time grows even when the list is empty.
    mElapsedTime += time;
    if (count == 0) return;

    // Each object is moved down over the gaps before it is advanced, so one that removes itself
    // finds itself at its new slot. A nested pass may have shortened the list: slots beyond its
    // end count as empty.
    std::size_t write = 0;
    std::size_t read = 0;
    // For [A, empty, B] with count 3: A stays in slot 0, B moves to slot 1 and is advanced there,
    // leaving write at 2 and read at 3.
    for (; read < count && read < mObjects.size(); ++read) {
        if (!mObjects[read]) continue;
        if (read != write) mObjects[write] = std::move(mObjects[read]);
        // Held for the call: the object may take itself out of the list.
        const std::shared_ptr<IAnimatable> object = mObjects[write];
        object->advanceTime(time);
        ++write;
    }
    // No slot was skipped, so there is no gap to close.
    if (write == read) return;

    // Objects added during the pass close up behind the others.
    const std::size_t length = mObjects.size();
    while (read < length) mObjects[write++] = std::move(mObjects[read++]);
    // Continuing the example, a C appended while B ran moves to slot 2 and the list becomes 3
    // long; with no append it becomes 2 long.
    mObjects.resize(write);
}

void Juggler::onRemove(Event& event) {
    EventDispatcher* const target = event.target();
    // A target that is not animatable casts to null, which remove ignores.
    remove(dynamic_cast<IAnimatable*>(target));
    const auto* tween = dynamic_cast<const Tween*>(target);
    // Only a completed tween hands over to its next tween, and add ignores a null one.
    if (tween && tween->isComplete()) add(tween->nextTween());
}

void Juggler::stopListening(IAnimatable* object) {
    if (auto* dispatcher = dynamic_cast<EventDispatcher*>(object)) {
        dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER, mRemoveListener);
    }
}

std::size_t Juggler::indexOf(const IAnimatable* object) const noexcept {
    const auto found = std::find_if(mObjects.begin(), mObjects.end(),
                                    [&](const std::shared_ptr<IAnimatable>& entry) { return entry.get() == object; });
    // The first match wins; for a non-null pointer at most one slot matches, since add refuses
    // duplicates.
    return found == mObjects.end() ? NOT_FOUND : static_cast<std::size_t>(found - mObjects.begin());
}

}  // namespace vovuvuzo
