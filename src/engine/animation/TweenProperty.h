#pragma once

#include <memory>
#include <string_view>
#include <variant>

#include "engine/animation/AnimationCallback.h"
#include "engine/animation/Transitions.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

class Tween;

// A value of Juggler::tween's property record: a plain value (numbers, flags, transition names,
// argument arrays, or null for "none"), a callback, an easing function or a follow-up tween.
using TweenPropertyValue = std::variant<platform::Value, AnimationCallback, TransitionFunction, std::shared_ptr<Tween>>;

// One entry of Juggler::tween's property record: a writable property of the tween ("delay",
// "repeatCount", "repeatDelay", "reverse", "roundToInt", "transition", "transitionFunc", "onStart",
// "onUpdate", "onRepeat", "onComplete", "onStartArgs", "onUpdateArgs", "onRepeatArgs",
// "onCompleteArgs", "nextTween"), or a numeric property of the target to animate, possibly with a
// hint ("x", "color", "rotation#deg").
struct TweenProperty {
    std::string_view name;
    TweenPropertyValue value;
};

}  // namespace vovuvuzo
