/*
 * Easing functions that map a cycle's linear ratio to eased progress, and a process-wide registry
 * that finds them by name. Each in-out or out-in variant is built by easeCombined from two simple
 * curves, one per half of the cycle. The registry is a function-local static map that stays empty
 * until getTransition or registerTransition first runs, and either call then fills in the
 * defaults. Its comparator std::less<> lets look-ups take a string_view without building a string.
 */
#include "engine/animation/Transitions.h"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>

namespace vovuvuzo {

namespace {

using Registry = std::map<std::string, TransitionFunction, std::less<>>;

constexpr double BACK_OVERSHOOT = 1.70158;
constexpr double BACK_OVERSHOOT_PLUS_ONE = 2.70158;
constexpr double ELASTIC_PERIOD = 0.3;
constexpr double ELASTIC_SHIFT = 0.075;
constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double BOUNCE_FACTOR = 7.5625;
constexpr double BOUNCE_SPAN = 2.75;

// Empty until the first look-up or registration fills in the defaults; entries are replaced, never
// removed, so it stays non-empty from then on.
Registry& registry() {
    // As a function-local static, the map is built on the first call, so no other static depends
    // on it being ready earlier.
    static Registry transitions;
    return transitions;
}

double elasticWave(double shiftedRatio) noexcept {
    // At a shifted ratio of 0 the sine's argument is -π/2, so the wave starts at -1.
    return std::sin((shiftedRatio - ELASTIC_SHIFT) * TWO_PI / ELASTIC_PERIOD);
}

}  // namespace

double Transitions::linear(double ratio) noexcept {
    return ratio;
}

double Transitions::easeIn(double ratio) noexcept {
    return ratio * ratio * ratio;
}

double Transitions::easeOut(double ratio) noexcept {
    // Mirrors easeIn as 1 - (1 - ratio)^3; for example, 0.5 gives -0.125 + 1 = 0.875.
    const double inverted = ratio - 1.0;
    return inverted * inverted * inverted + 1.0;
}

double Transitions::easeInOut(double ratio) noexcept {
    return easeCombined(easeIn, easeOut, ratio);
}

double Transitions::easeOutIn(double ratio) noexcept {
    return easeCombined(easeOut, easeIn, ratio);
}

double Transitions::easeInBack(double ratio) noexcept {
    // The result is negative while ratio < 1.70158 / 2.70158 (about 0.63), which is the dip before
    // rising. At 1 it gives exactly 2.70158 - 1.70158 = 1.
    return std::pow(ratio, 2) * (ratio * BACK_OVERSHOOT_PLUS_ONE - BACK_OVERSHOOT);
}

double Transitions::easeOutBack(double ratio) noexcept {
    const double inverted = ratio - 1.0;
    // At ratio 0 the inverted value is -1, giving 1 * (-2.70158 + 1.70158) + 1 = 0.
    return std::pow(inverted, 2) * (inverted * BACK_OVERSHOOT_PLUS_ONE + BACK_OVERSHOOT) + 1.0;
}

double Transitions::easeInOutBack(double ratio) noexcept {
    return easeCombined(easeInBack, easeOutBack, ratio);
}

double Transitions::easeOutInBack(double ratio) noexcept {
    return easeCombined(easeOutBack, easeInBack, ratio);
}

double Transitions::easeInElastic(double ratio) noexcept {
    // Without this check, ratio 0 would give about -0.0005 instead of exactly 0.
    if (ratio == 0.0 || ratio == 1.0) return ratio;
    const double inverted = ratio - 1.0;
    return -(std::pow(2.0, 10.0 * inverted) * elasticWave(inverted));
}

double Transitions::easeOutElastic(double ratio) noexcept {
    // Without this check, ratio 1 would give 1 + 0.5 / 1024 instead of exactly 1.
    if (ratio == 0.0 || ratio == 1.0) return ratio;
    return std::pow(2.0, -10.0 * ratio) * elasticWave(ratio) + 1.0;
}

double Transitions::easeInOutElastic(double ratio) noexcept {
    return easeCombined(easeInElastic, easeOutElastic, ratio);
}

double Transitions::easeOutInElastic(double ratio) noexcept {
    return easeCombined(easeOutElastic, easeInElastic, ratio);
}

double Transitions::easeInBounce(double ratio) noexcept {
    return 1.0 - easeOutBounce(1.0 - ratio);
}

double Transitions::easeOutBounce(double ratio) noexcept {
    // The curve is made of four parabolas with their lows at 0.75, 0.9375 and 0.984375.
    // Neighbouring pieces meet at 1; for example, at 1 / 2.75 both the first and second pieces
    // give 1. At ratio 1 the last piece also gives exactly 1.
    if (ratio < 1.0 / BOUNCE_SPAN) return BOUNCE_FACTOR * std::pow(ratio, 2);
    if (ratio < 2.0 / BOUNCE_SPAN) return BOUNCE_FACTOR * std::pow(ratio - 1.5 / BOUNCE_SPAN, 2) + 0.75;
    if (ratio < 2.5 / BOUNCE_SPAN) return BOUNCE_FACTOR * std::pow(ratio - 2.25 / BOUNCE_SPAN, 2) + 0.9375;
    return BOUNCE_FACTOR * std::pow(ratio - 2.625 / BOUNCE_SPAN, 2) + 0.984375;
}

double Transitions::easeInOutBounce(double ratio) noexcept {
    return easeCombined(easeInBounce, easeOutBounce, ratio);
}

double Transitions::easeOutInBounce(double ratio) noexcept {
    return easeCombined(easeOutBounce, easeInBounce, ratio);
}

double Transitions::easeCombined(double (*first)(double) noexcept, double (*second)(double) noexcept,
                                 double ratio) noexcept {
    // For example, 0.25 gives 0.5 * first(0.5), and 0.75 gives 0.5 * second(0.5) + 0.5.
    if (ratio < 0.5) return 0.5 * first(ratio * 2.0);
    return 0.5 * second((ratio - 0.5) * 2.0) + 0.5;
}

void Transitions::registerDefaults() {
    using Easing = double (*)(double) noexcept;
    const std::pair<std::string_view, Easing> defaults[] = {
        {LINEAR, linear},
        {EASE_IN, easeIn},
        {EASE_OUT, easeOut},
        {EASE_IN_OUT, easeInOut},
        {EASE_OUT_IN, easeOutIn},
        {EASE_IN_BACK, easeInBack},
        {EASE_OUT_BACK, easeOutBack},
        {EASE_IN_OUT_BACK, easeInOutBack},
        {EASE_OUT_IN_BACK, easeOutInBack},
        {EASE_IN_ELASTIC, easeInElastic},
        {EASE_OUT_ELASTIC, easeOutElastic},
        {EASE_IN_OUT_ELASTIC, easeInOutElastic},
        {EASE_OUT_IN_ELASTIC, easeOutInElastic},
        {EASE_IN_BOUNCE, easeInBounce},
        {EASE_OUT_BOUNCE, easeOutBounce},
        {EASE_IN_OUT_BOUNCE, easeInOutBounce},
        {EASE_OUT_IN_BOUNCE, easeOutInBounce},
    };
    for (const auto& [name, easing] : defaults) registry().insert_or_assign(std::string(name), easing);
}

TransitionFunction Transitions::getTransition(std::string_view name) {
    // An unknown name gets an empty function, which Tween::setTransition treats as an invalid
    // transition.
    if (registry().empty()) registerDefaults();
    const Registry& transitions = registry();
    const auto found = transitions.find(name);
    return found == transitions.end() ? TransitionFunction() : found->second;
}

void Transitions::registerTransition(std::string_view name, TransitionFunction function) {
    // The defaults must be filled in first. Otherwise this entry would make the registry
    // non-empty, and the defaults would never be added.
    if (registry().empty()) registerDefaults();
    Registry& transitions = registry();
    const auto found = transitions.find(name);
    if (found == transitions.end()) {
        transitions.emplace(std::string(name), std::move(function));
    } else {
        // Replacing the function in place keeps the existing key, so only a new name is copied
        // into a std::string.
        found->second = std::move(function);
    }
}

}  // namespace vovuvuzo
