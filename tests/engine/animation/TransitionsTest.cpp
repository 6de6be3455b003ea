/*
 * Checks the named easing functions: each default against values precomputed at five ratios, the
 * exact branch taken at the easeOutBounce thresholds, the branch used at the middle of a combined
 * easing, and the global registry's lookup and replacement by name. The tolerance of 1e-15 and the
 * exact comparisons are chosen so that a change in the formulas or in a comparison operator
 * changes the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/animation/Transitions.h"

using vovuvuzo::TransitionFunction;
using vovuvuzo::Transitions;

namespace {

struct TransitionCase {
    const char* name;
    // The entries line up with RATIOS, so values[i] is the expected result at RATIOS[i].
    std::array<double, 5> values;  // at 0, 0.25, 0.5, 0.75 and 1
};

// Worked out independently of the engine from the easing formulas.
const TransitionCase TRANSITION_TABLE[] = {
    {"linear", {0, 0.25, 0.5, 0.75, 1.0}},
    {"easeIn", {0, 0.015625, 0.125, 0.421875, 1.0}},
    {"easeOut", {0.0, 0.578125, 0.875, 0.984375, 1.0}},
    {"easeInOut", {0.0, 0.0625, 0.5, 0.9375, 1.0}},
    {"easeOutIn", {0.0, 0.4375, 0.5, 0.5625, 1.0}},
    {"easeInBack", {-0.0, -0.06413656250000001, -0.08769750000000004, 0.1825903124999999, 0.9999999999999998}},
    {"easeOutBack", {2.220446049250313e-16, 0.8174096875000001, 1.0876975, 1.0641365625, 1.0}},
    {"easeInOutBack", {-0.0, -0.04384875000000002, 0.5000000000000001, 1.04384875, 1.0}},
    {"easeOutInBack", {1.1102230246251565e-16, 0.54384875, 0.5, 0.45615125, 0.9999999999999999}},
    {"easeInElastic", {0, -0.005524271728019903, -0.015625000000000045, 0.08838834764831845, 1.0}},
    {"easeOutElastic", {0, 0.9116116523516815, 1.015625, 1.00552427172802, 1.0}},
    {"easeInOutElastic", {0.0, -0.007812500000000023, 0.5, 1.0078125, 1.0}},
    {"easeOutInElastic", {0.0, 0.5078125, 0.5, 0.4921875, 1.0}},
    {"easeInBounce", {0.0, 0.02734375, 0.234375, 0.52734375, 1.0}},
    {"easeOutBounce", {0.0, 0.47265625, 0.765625, 0.97265625, 1.0}},
    {"easeInOutBounce", {0.0, 0.1171875, 0.5, 0.8828125, 1.0}},
    {"easeOutInBounce", {0.0, 0.3828125, 0.5, 0.6171875, 1.0}},
};

constexpr std::array<double, 5> RATIOS{0.0, 0.25, 0.5, 0.75, 1.0};

}  // namespace

TEST(Transitions, EveryDefaultMatchesItsFormulaAcrossTheCycle) {
    for (const TransitionCase& entry : TRANSITION_TABLE) {
        const TransitionFunction easing = Transitions::getTransition(entry.name);
        // ASSERT stops the loop at the first missing name, since calling an empty function would
        // fail.
        ASSERT_TRUE(easing) << entry.name << " is registered by default";
        for (std::size_t index = 0; index < RATIOS.size(); ++index) {
            SCOPED_TRACE(std::string(entry.name) + " at " + std::to_string(RATIOS[index]));
            // A tolerance near one bit at 1 tells rounding apart from a wrong formula.
            EXPECT_NEAR(easing(RATIOS[index]), entry.values[index], 1e-15);
        }
    }
}

TEST(Transitions, BounceThresholdsFallIntoTheLaterBranch) {
    const TransitionFunction bounce = Transitions::getTransition(Transitions::EASE_OUT_BOUNCE);
    struct Threshold {
        double ratio;
        double laterBranch;    // the value the branch starting at the threshold gives
        double earlierBranch;  // the value the branch ending there would give
    };
    // At each threshold the two branches differ in the last bit, which pins the comparison down.
    const Threshold thresholds[] = {
        {1.0 / 2.75, 0.9999999999999999, 1.0},
        {2.0 / 2.75, 1.0, 1.0000000000000002},
        {2.5 / 2.75, 1.0, 0.9999999999999999},
    };
    for (const Threshold& threshold : thresholds) {
        SCOPED_TRACE("easeOutBounce at " + std::to_string(threshold.ratio));
        EXPECT_EQ(bounce(threshold.ratio), threshold.laterBranch);
        EXPECT_NE(bounce(threshold.ratio), threshold.earlierBranch);
    }
    // The largest double below 1 / 2.75 must still use the first branch, 7.5625 * ratio^2,
    // compared exactly.
    EXPECT_EQ(bounce(std::nextafter(1.0 / 2.75, 0.0)), 7.5625 * std::pow(std::nextafter(1.0 / 2.75, 0.0), 2))
        << "just below the first threshold the first branch applies";
}

TEST(Transitions, CombinedEasingUsesTheSecondFunctionFromTheMiddleOn) {
    // easeInOutBack at 0.5: the second half gives 0.5 * easeOutBack(0) + 0.5, one bit above 0.5;
    // the first half would give 0.5 * easeInBack(1), one bit below.
    EXPECT_EQ(Transitions::getTransition(Transitions::EASE_IN_OUT_BACK)(0.5), 0.5000000000000001);
}

TEST(Transitions, RegistryLooksUpAndReplacesByName) {
    EXPECT_FALSE(Transitions::getTransition("wobble")) << "an unknown name gives no function";

    // The registry is shared across tests, so new names stay registered after this test.
    Transitions::registerTransition("wobble", [](double ratio) { return ratio * 2.0; });
    ASSERT_TRUE(Transitions::getTransition("wobble"));
    EXPECT_EQ(Transitions::getTransition("wobble")(0.25), 0.5);

    const TransitionFunction original = Transitions::getTransition(Transitions::LINEAR);
    // Replacing the default affects every later lookup, which is why the original function is
    // registered again below.
    Transitions::registerTransition(Transitions::LINEAR, [](double) { return 0.125; });
    EXPECT_EQ(Transitions::getTransition(Transitions::LINEAR)(0.9), 0.125) << "a default can be replaced";
    Transitions::registerTransition(Transitions::LINEAR, original);
    EXPECT_EQ(Transitions::getTransition(Transitions::LINEAR)(0.9), 0.9);
}
