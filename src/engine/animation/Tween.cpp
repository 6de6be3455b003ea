#include "engine/animation/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/events/Event.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

// Tweens given back with toPool, last in first out; the pool owns them and never lets one go but
// through fromPool.
std::vector<std::shared_ptr<Tween>>& tweenPool() {
    static std::vector<std::shared_ptr<Tween>> pool;
    return pool;
}

constexpr double MINIMUM_TIME = 0.0001;
constexpr std::string_view CUSTOM_TRANSITION = "custom";

// Beyond this many turns an angle's difference is first reduced with fmod: stepping a turn at a
// time would take too long, or, where a turn is below the values' precision, never end.
constexpr double MAXIMUM_STEPPED_TURNS = 1024.0;

// Nearest whole number, halves toward positive infinity (2.5 gives 3, -2.5 gives -2).
double roundHalfUp(double value) noexcept {
    const double below = std::floor(value);
    return value - below >= 0.5 ? below + 1.0 : below;
}

std::uint32_t interpolateChannel(std::uint32_t start, std::uint32_t end, int shift, double progress) noexcept {
    const double startChannel = (start >> shift) & 0xffu;
    const double endChannel = (end >> shift) & 0xffu;
    const std::int32_t channel = platform::toInt32(startChannel + (endChannel - startChannel) * progress);
    // Overshooting easing functions would otherwise spill into the neighbouring channels.
    return static_cast<std::uint32_t>(std::clamp(channel, 0, 255)) << shift;
}

}  // namespace

Tween::Tween(std::shared_ptr<NumberProperties> target, double time, std::string_view transition) {
    reset(std::move(target), time, transition);
}

Tween::Tween(std::shared_ptr<NumberProperties> target, double time, TransitionFunction transition) {
    reset(std::move(target), time, std::move(transition));
}

Tween& Tween::reset(std::shared_ptr<NumberProperties> target, double time, std::string_view transition) {
    resetFields(std::move(target), time);
    setTransition(transition);
    mProperties.clear();
    return *this;
}

Tween& Tween::reset(std::shared_ptr<NumberProperties> target, double time, TransitionFunction transition) {
    resetFields(std::move(target), time);
    if (!transition) throw platform::ArgumentError("Transition must be either a string or a function");
    setTransitionFunc(std::move(transition));
    mProperties.clear();
    return *this;
}

void Tween::resetFields(std::shared_ptr<NumberProperties> target, double time) noexcept {
    mTarget = std::move(target);
    mCurrentTime = 0.0;
    mTotalTime = std::max(MINIMUM_TIME, time);
    mProgress = 0.0;
    mDelay = 0.0;
    mRepeatDelay = 0.0;
    mOnStart = nullptr;
    mOnUpdate = nullptr;
    mOnRepeat = nullptr;
    mOnComplete = nullptr;
    mOnStartArgs.clear();
    mOnUpdateArgs.clear();
    mOnRepeatArgs.clear();
    mOnCompleteArgs.clear();
    mReverse = false;
    mRoundToInt = false;
    mRepeatCount = 1;
    mCurrentCycle = -1;
    mNextTween = nullptr;
}

void Tween::setTransition(std::string_view name) {
    mTransitionName.assign(name);
    mTransitionFunc = Transitions::getTransition(name);
    if (!mTransitionFunc) throw platform::ArgumentError("Invalid transiton: " + mTransitionName);
}

void Tween::setTransitionFunc(TransitionFunction function) {
    mTransitionFunc = std::move(function);
    mTransitionName.assign(CUSTOM_TRANSITION);
}

void Tween::setDelay(double delay) noexcept {
    mCurrentTime = mCurrentTime + mDelay - delay;
    mDelay = delay;
}

void Tween::animate(std::string_view property, double endValue) {
    if (!mTarget) return;
    const Update update = getUpdateFuncFromProperty(property);
    mProperties.push_back(AnimatedProperty{std::string(getPropertyName(property)),
                                           std::numeric_limits<double>::quiet_NaN(), endValue, update});
}

void Tween::scaleTo(double factor) {
    animate("scaleX", factor);
    animate("scaleY", factor);
}

void Tween::moveTo(double x, double y) {
    animate("x", x);
    animate("y", y);
}

void Tween::fadeTo(double alpha) {
    animate("alpha", alpha);
}

void Tween::rotateTo(double angle, std::string_view unit) {
    std::string property = "rotation";
    property.append(HINT_MARKER).append(unit);
    animate(property, angle);
}

void Tween::advanceTime(double time) {
    // Time left over beyond the end of a cycle runs on into the repeat delay and the next cycle.
    while (time != 0.0) time = advanceCycle(time);
}

double Tween::advanceCycle(double time) {
    // A negative repeat count counts as the last cycle, as at the end of a cycle: a finished
    // tween with such a count would otherwise carry the same time on and on.
    const bool lastCycle = mRepeatCount == 1 || mRepeatCount < 0;
    if (time == 0.0 || (lastCycle && mCurrentTime == mTotalTime)) return 0.0;

    const double previousTime = mCurrentTime;
    const double restTime = mTotalTime - previousTime;
    // Only time beyond the end of a cycle that ends in this step carries on: a tween at or past its
    // cycle's end (a negative repeat delay or start delay can put it there) would otherwise carry
    // the same time on without end.
    const double carriedTime = restTime > 0.0 && time > restTime ? time - restTime : 0.0;

    mCurrentTime = previousTime + time;
    if (mCurrentTime <= 0.0) return 0.0;
    if (mCurrentTime > mTotalTime) mCurrentTime = mTotalTime;

    if (mCurrentCycle < 0 && previousTime <= 0.0 && mCurrentTime > 0.0) {
        ++mCurrentCycle;
        mOnStart(mOnStartArgs);
    }
    updateProperties();
    mOnUpdate(mOnUpdateArgs);
    if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) endCycle();
    return carriedTime;
}

void Tween::updateProperties() {
    // Properties animated from inside the easing function or a target's setter wait for the next
    // update.
    const std::size_t count = mProperties.size();
    const double ratio = mCurrentTime / mTotalTime;
    const bool backwards = mReverse && mCurrentCycle % 2 == 1;
    mProgress = mTransitionFunc(backwards ? 1.0 - ratio : ratio);
    for (std::size_t index = 0; index < count && index < mProperties.size() && mTarget; ++index) {
        AnimatedProperty& property = mProperties[index];
        if (std::isnan(property.startValue)) property.startValue = readProperty(property.name);
        updateProperty(property);
    }
}

void Tween::endCycle() {
    if (mRepeatCount == 0 || mRepeatCount > 1) {
        mCurrentTime = -mRepeatDelay;
        ++mCurrentCycle;
        if (mRepeatCount > 1) --mRepeatCount;
        mOnRepeat(mOnRepeatArgs);
    } else {
        complete();
    }
}

void Tween::complete() {
    // The juggler drops (and its pool recycles) the tween on the event, before onComplete runs;
    // onComplete may then reset the tween and use it again.
    const AnimationCallback onComplete = mOnComplete;
    const platform::ValueArray onCompleteArgs = mOnCompleteArgs;
    dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
    onComplete(onCompleteArgs);
}

double Tween::getEndValue(std::string_view property) const {
    const auto found = std::find_if(mProperties.begin(), mProperties.end(),
                                    [&](const AnimatedProperty& animated) { return animated.name == property; });
    if (found == mProperties.end()) {
        throw platform::ArgumentError("The property '" + std::string(property) + "' is not animated");
    }
    return found->endValue;
}

std::shared_ptr<Tween> Tween::fromPool(std::shared_ptr<NumberProperties> target, double time,
                                       std::string_view transition) {
    auto& pool = tweenPool();
    if (pool.empty()) return std::make_shared<Tween>(std::move(target), time, transition);
    std::shared_ptr<Tween> tween = std::move(pool.back());
    pool.pop_back();
    tween->reset(std::move(target), time, transition);
    return tween;
}

std::shared_ptr<Tween> Tween::fromPool(std::shared_ptr<NumberProperties> target, double time,
                                       TransitionFunction transition) {
    auto& pool = tweenPool();
    if (pool.empty()) return std::make_shared<Tween>(std::move(target), time, std::move(transition));
    std::shared_ptr<Tween> tween = std::move(pool.back());
    pool.pop_back();
    tween->reset(std::move(target), time, std::move(transition));
    return tween;
}

void Tween::toPool(Tween& tween) {
    tween.mOnStart = nullptr;
    tween.mOnUpdate = nullptr;
    tween.mOnRepeat = nullptr;
    tween.mOnComplete = nullptr;
    tween.mOnStartArgs.clear();
    tween.mOnUpdateArgs.clear();
    tween.mOnRepeatArgs.clear();
    tween.mOnCompleteArgs.clear();
    tween.mTarget = nullptr;
    tween.mTransitionFunc = nullptr;
    tween.removeEventListeners();
    std::shared_ptr<EventDispatcher> owner = tween.weak_from_this().lock();
    if (!owner) return;
    tweenPool().push_back(std::static_pointer_cast<Tween>(std::move(owner)));
}

std::optional<std::string_view> Tween::getPropertyHint(std::string_view property) noexcept {
    if (property.find("color") != std::string_view::npos || property.find("Color") != std::string_view::npos) {
        return "rgb";
    }
    const std::size_t marker = property.find(HINT_MARKER);
    if (marker == std::string_view::npos) return std::nullopt;
    return property.substr(marker + HINT_MARKER.size());
}

std::string_view Tween::getPropertyName(std::string_view property) noexcept {
    return property.substr(0, property.find(HINT_MARKER));
}

Tween::Update Tween::getUpdateFuncFromProperty(std::string_view property) {
    const std::optional<std::string_view> hint = getPropertyHint(property);
    if (!hint) return Update::Standard;
    if (*hint == "rgb") return Update::Rgb;
    if (*hint == "rad") return Update::Rad;
    if (*hint == "deg") return Update::Deg;
    platform::trace("[Vovuvuzo] Ignoring unknown property hint: " + std::string(*hint));
    return Update::Standard;
}

void Tween::updateProperty(const AnimatedProperty& property) {
    switch (property.update) {
        case Update::Standard:
            updateStandard(property.name, property.startValue, property.endValue);
            break;
        case Update::Rgb:
            updateRgb(property.name, property.startValue, property.endValue);
            break;
        case Update::Rad:
            updateAngle(std::numbers::pi, property.name, property.startValue, property.endValue);
            break;
        case Update::Deg:
            updateAngle(180.0, property.name, property.startValue, property.endValue);
            break;
    }
}

void Tween::updateStandard(std::string_view property, double startValue, double endValue) {
    double value = startValue + (endValue - startValue) * mProgress;
    if (mRoundToInt) value = roundHalfUp(value);
    writeProperty(property, value);
}

void Tween::updateRgb(std::string_view property, double startValue, double endValue) {
    const std::uint32_t start = platform::toUint32(startValue);
    const std::uint32_t end = platform::toUint32(endValue);
    const std::uint32_t color = interpolateChannel(start, end, 24, mProgress) |
                                interpolateChannel(start, end, 16, mProgress) |
                                interpolateChannel(start, end, 8, mProgress) |
                                interpolateChannel(start, end, 0, mProgress);
    writeProperty(property, static_cast<double>(color));
}

void Tween::updateAngle(double halfTurn, std::string_view property, double startValue, double endValue) {
    // The end is moved by whole turns until it lies within half a turn of the start, so the angle
    // takes the shorter way round; the stored end value stays as it is.
    const double fullTurn = 2.0 * halfTurn;
    const double difference = endValue - startValue;
    if (std::isfinite(difference)) {
        if (std::abs(difference) > MAXIMUM_STEPPED_TURNS * fullTurn) {
            endValue = startValue + std::fmod(difference, fullTurn);
        }
        while (std::abs(endValue - startValue) > halfTurn) {
            endValue += startValue < endValue ? -fullTurn : fullTurn;
        }
    }
    updateStandard(property, startValue, endValue);
}

double Tween::readProperty(std::string_view property) const {
    double value = 0.0;
    if (!mTarget->getNumber(property, value)) {
        throw platform::ArgumentError("Invalid property: " + std::string(property));
    }
    return value;
}

void Tween::writeProperty(std::string_view property, double value) {
    if (!mTarget->setNumber(property, value)) {
        throw platform::ArgumentError("Invalid property: " + std::string(property));
    }
}

}  // namespace vovuvuzo
