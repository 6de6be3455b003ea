#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/AnimationCallback.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/Transitions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/utils/NumberProperties.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

// Moves numeric properties of a target from the values they hold at the tween's first update to
// end values, over a cycle of `totalTime` seconds shaped by an easing function. Supports a start
// delay, repeated cycles with a pause between them, every second cycle backwards, rounding, and
// hints after "#" in a property name: "rgb" (also implied by "color"/"Color" in the name)
// interpolates each 8-bit channel of a 0xAARRGGBB colour, "rad" and "deg" turn an angle the shorter
// way round. The tween holds its target; it raises "removeFromJuggler" when its last cycle ends.
class Tween : public EventDispatcher, public IAnimatable {
public:
    static constexpr std::string_view HINT_MARKER = "#";

    // An argument error "Transition must be either a string or a function" for an empty function,
    // "Invalid transiton: <name>" for a name the registry does not know.
    Tween(std::shared_ptr<NumberProperties> target, double time, std::string_view transition = Transitions::LINEAR);
    Tween(std::shared_ptr<NumberProperties> target, double time, TransitionFunction transition);

    // Starts over with every field as new (listeners stay); the same errors as the constructors.
    Tween& reset(std::shared_ptr<NumberProperties> target, double time,
                 std::string_view transition = Transitions::LINEAR);
    Tween& reset(std::shared_ptr<NumberProperties> target, double time, TransitionFunction transition);

    // Animates the property (its name, possibly followed by "#" and a hint) to the end value. Does
    // nothing without a target. The start value is read from the target at the first update.
    void animate(std::string_view property, double endValue);
    void scaleTo(double factor);
    void moveTo(double x, double y);
    void fadeTo(double alpha);
    // `unit` is "rad" or "deg".
    void rotateTo(double angle, std::string_view unit = "rad");

    // Runs the tween on by `time` seconds: start delay, onStart, the property updates, onUpdate, and
    // at the end of a cycle either the next cycle (onRepeat) or completion ("removeFromJuggler",
    // then onComplete); time beyond the end of a cycle carries into the next. An argument error
    // "Invalid property: <name>" when the target has no such property. The caller keeps the tween
    // alive for the call (a juggler does), since its callbacks may drop every other owner.
    void advanceTime(double time) override;

    // The end value of the first animated property of that name (given without hint); an argument
    // error "The property '<name>' is not animated" when there is none.
    double getEndValue(std::string_view property) const;
    bool isComplete() const noexcept { return mCurrentTime >= mTotalTime && mRepeatCount == 1; }

    const std::shared_ptr<NumberProperties>& target() const noexcept { return mTarget; }
    // The registry name of the easing function, or "custom" when a function was given directly.
    const std::string& transition() const noexcept { return mTransitionName; }
    // An argument error "Invalid transiton: <name>" when the registry does not know the name.
    void setTransition(std::string_view name);
    const TransitionFunction& transitionFunc() const noexcept { return mTransitionFunc; }
    void setTransitionFunc(TransitionFunction function);
    double totalTime() const noexcept { return mTotalTime; }
    // Negative while the start delay or a repeat delay runs.
    double currentTime() const noexcept { return mCurrentTime; }
    double progress() const noexcept { return mProgress; }
    double delay() const noexcept { return mDelay; }
    void setDelay(double delay) noexcept;
    // Cycles still to run including the current one: 1 = last, 0 = without end.
    std::int32_t repeatCount() const noexcept { return mRepeatCount; }
    void setRepeatCount(std::int32_t count) noexcept { mRepeatCount = count; }
    double repeatDelay() const noexcept { return mRepeatDelay; }
    void setRepeatDelay(double delay) noexcept { mRepeatDelay = delay; }
    bool reverse() const noexcept { return mReverse; }
    void setReverse(bool reverse) noexcept { mReverse = reverse; }
    bool roundToInt() const noexcept { return mRoundToInt; }
    void setRoundToInt(bool roundToInt) noexcept { mRoundToInt = roundToInt; }

    // Each callback is called with the elements of its argument array.
    const AnimationCallback& onStart() const noexcept { return mOnStart; }
    void setOnStart(AnimationCallback callback) noexcept { mOnStart = std::move(callback); }
    const AnimationCallback& onUpdate() const noexcept { return mOnUpdate; }
    void setOnUpdate(AnimationCallback callback) noexcept { mOnUpdate = std::move(callback); }
    const AnimationCallback& onRepeat() const noexcept { return mOnRepeat; }
    void setOnRepeat(AnimationCallback callback) noexcept { mOnRepeat = std::move(callback); }
    const AnimationCallback& onComplete() const noexcept { return mOnComplete; }
    void setOnComplete(AnimationCallback callback) noexcept { mOnComplete = std::move(callback); }
    const platform::ValueArray& onStartArgs() const noexcept { return mOnStartArgs; }
    void setOnStartArgs(platform::ValueArray args) noexcept { mOnStartArgs = std::move(args); }
    const platform::ValueArray& onUpdateArgs() const noexcept { return mOnUpdateArgs; }
    void setOnUpdateArgs(platform::ValueArray args) noexcept { mOnUpdateArgs = std::move(args); }
    const platform::ValueArray& onRepeatArgs() const noexcept { return mOnRepeatArgs; }
    void setOnRepeatArgs(platform::ValueArray args) noexcept { mOnRepeatArgs = std::move(args); }
    const platform::ValueArray& onCompleteArgs() const noexcept { return mOnCompleteArgs; }
    void setOnCompleteArgs(platform::ValueArray args) noexcept { mOnCompleteArgs = std::move(args); }

    // The tween a juggler adds when this one completes.
    const std::shared_ptr<Tween>& nextTween() const noexcept { return mNextTween; }
    void setNextTween(std::shared_ptr<Tween> tween) noexcept { mNextTween = std::move(tween); }

    // The pool of the juggler: the most recently pooled tween reset with these values, or a new one
    // when the pool is empty. The pool never frees a tween, so a stale handle stays valid.
    static std::shared_ptr<Tween> fromPool(std::shared_ptr<NumberProperties> target, double time,
                                           std::string_view transition = Transitions::LINEAR);
    static std::shared_ptr<Tween> fromPool(std::shared_ptr<NumberProperties> target, double time,
                                           TransitionFunction transition);
    // Drops the tween's callbacks, their arguments, its target, its easing function and all its
    // listeners, and keeps it for fromPool (its times and next tween stay until it is reset). A
    // tween that no shared_ptr owns is cleared but not kept.
    static void toPool(Tween& tween);

    // "rgb" when the property's name contains "color" or "Color", else the text after the first
    // "#" (possibly empty), else nothing.
    static std::optional<std::string_view> getPropertyHint(std::string_view property) noexcept;
    // The text before the first "#", or the whole text.
    static std::string_view getPropertyName(std::string_view property) noexcept;

private:
    enum class Update { Standard, Rgb, Rad, Deg };

    struct AnimatedProperty {
        std::string name;
        double startValue;
        double endValue;
        Update update;
    };

    void resetFields(std::shared_ptr<NumberProperties> target, double time) noexcept;
    // One step of advanceTime; answers the time carried beyond the end of the cycle.
    double advanceCycle(double time);
    void updateProperties();
    void endCycle();
    void complete();

    static Update getUpdateFuncFromProperty(std::string_view property);
    void updateProperty(const AnimatedProperty& property);
    void updateStandard(std::string_view property, double startValue, double endValue);
    void updateRgb(std::string_view property, double startValue, double endValue);
    void updateAngle(double halfTurn, std::string_view property, double startValue, double endValue);
    double readProperty(std::string_view property) const;
    void writeProperty(std::string_view property, double value);

    std::shared_ptr<NumberProperties> mTarget;
    TransitionFunction mTransitionFunc;
    std::string mTransitionName;
    std::vector<AnimatedProperty> mProperties;
    AnimationCallback mOnStart;
    AnimationCallback mOnUpdate;
    AnimationCallback mOnRepeat;
    AnimationCallback mOnComplete;
    platform::ValueArray mOnStartArgs;
    platform::ValueArray mOnUpdateArgs;
    platform::ValueArray mOnRepeatArgs;
    platform::ValueArray mOnCompleteArgs;
    double mTotalTime = 0.0;
    double mCurrentTime = 0.0;
    double mProgress = 0.0;
    double mDelay = 0.0;
    bool mRoundToInt = false;
    std::shared_ptr<Tween> mNextTween;
    std::int32_t mRepeatCount = 1;
    double mRepeatDelay = 0.0;
    bool mReverse = false;
    std::int32_t mCurrentCycle = -1;
};

}  // namespace vovuvuzo
