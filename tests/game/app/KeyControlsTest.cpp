// The keys the game answers, and a held key told from its repeats.
#include "game/app/KeyControls.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/stage/KeyLocation.h"
#include "platform/stage/Keyboard.h"

namespace {

using game::KeyControls;
using Control = game::KeyControls::Control;
using platform::Keyboard;
using platform::KeyLocation;

// The table pairs key codes with the control each one stands for; the last four rows are keys the
// game leaves as None. Keypad and function keys are written as offsets from NUMPAD_0 and F1.
TEST(KeyControls, TheArrowKeysWAndSTheKeypadEnterSpaceLEscapeAndPStandForTheGamesControls) {
    const std::pair<std::uint32_t, Control> keys[] = {
        {Keyboard::UP, Control::ArrowUp},        {Keyboard::W, Control::ArrowUp},
        {Keyboard::NUMPAD_0 + 8, Control::ArrowUp}, {Keyboard::DOWN, Control::ArrowDown},
        {Keyboard::S, Control::ArrowDown},       {Keyboard::NUMPAD_0 + 2, Control::ArrowDown},
        {Keyboard::ENTER, Control::MainButton},  {Keyboard::SPACE, Control::MainButton},
        {Keyboard::ESCAPE, Control::Pause},      {Keyboard::P, Control::Pause},
        {Keyboard::L, Control::Leaderboard},
        {Keyboard::LEFT, Control::None},         {Keyboard::A, Control::None},
        {Keyboard::NUMPAD_0 + 5, Control::None}, {Keyboard::F1 + 10, Control::None},
    };
    // controlOf is static, so the mapping needs no KeyControls instance; the key code is streamed
    // into the failure so the failing row can be told apart.
    for (const auto& [keyCode, control] : keys) EXPECT_EQ(KeyControls::controlOf(keyCode), control) << keyCode;
}

TEST(KeyControls, OnlyAKeysFirstPressCountsAndOnlyTheReleaseOfAKeyHoldingAnArrowLetsGoOfIt) {
    // press returns true only when the input is not already held; an input is told apart by its
    // device, its code and its location.
    KeyControls keys;
    const auto up = KeyControls::Input::key(Keyboard::UP, KeyLocation::STANDARD);
    const auto keypadUp = KeyControls::Input::key(Keyboard::UP, KeyLocation::NUM_PAD);
    EXPECT_TRUE(keys.press(up));
    EXPECT_FALSE(keys.press(up)) << "a repeat counted as a press";
    EXPECT_TRUE(keys.press(keypadUp)) << "a key at another location is a key of its own";
    // The controller input has the same two numbers as the key, yet press still returns true, so
    // the device is part of what identifies an input.
    EXPECT_TRUE(keys.press(KeyControls::Input::controller(Keyboard::UP, KeyLocation::STANDARD)))
        << "a controller's input is not the key of the same numbers";
    // Only an input given an arrow through holdArrow reports one on release; pressing alone takes
    // none.
    keys.holdArrow(up, Control::ArrowUp);
    // Releasing keypadUp reports None and leaves up's hold untouched, which the next release
    // checks.
    EXPECT_EQ(keys.release(keypadUp).arrow, Control::None) << "its press took no arrow";
    // Released carries the arrow let go, arrowFree (no other input still holds that arrow) and
    // wasSteering (the released input was the one steering).
    const KeyControls::Released released = keys.release(up);
    EXPECT_EQ(released.arrow, Control::ArrowUp);
    EXPECT_TRUE(released.arrowFree);
    EXPECT_TRUE(released.wasSteering);
    EXPECT_EQ(keys.release(up).arrow, Control::None) << "released twice";
    // A release drops the input from the held set, so its next press counts as a first press
    // again.
    EXPECT_TRUE(keys.press(up)) << "pressed again after its release";
}

TEST(KeyControls, ReleasingEveryKeySaysWhetherOneHeldAnArrowAndLeavesTheirReleasesWithoutEffect) {
    using Device = KeyControls::Input::Device;
    KeyControls keys;
    const auto enter = KeyControls::Input::key(Keyboard::ENTER, KeyLocation::STANDARD);
    const auto s = KeyControls::Input::key(Keyboard::S, KeyLocation::STANDARD);
    keys.press(enter);
    // enter is held but holds no arrow, so the list of freed arrows is empty.
    EXPECT_TRUE(keys.releaseAll(Device::Keyboard).empty());
    keys.press(enter);
    keys.press(s);
    keys.holdArrow(s, Control::ArrowDown);
    EXPECT_EQ(keys.releaseAll(Device::Keyboard), std::vector<Control>{Control::ArrowDown});
    // s was already released by releaseAll, so releasing it again reports no arrow.
    EXPECT_EQ(keys.release(s).arrow, Control::None);
    EXPECT_EQ(keys.steering(), Control::None);
    EXPECT_TRUE(keys.press(enter)) << "still held after every key was released";
}

// Releasing every key leaves the controllers' inputs held: an arrow a controller holds too is not
// let go, and the controller's input steers.
TEST(KeyControls, ReleasingEveryKeyLeavesTheControllersInputsHeld) {
    using Device = KeyControls::Input::Device;
    KeyControls keys;
    const auto dPadUp = KeyControls::Input::controller(0, 11);
    const auto w = KeyControls::Input::key(Keyboard::W, KeyLocation::STANDARD);
    const auto down = KeyControls::Input::key(Keyboard::DOWN, KeyLocation::STANDARD);
    // The inputs are pressed and given arrows in this order, so down is the newest and steers
    // first.
    for (const auto& [input, arrow] : {std::pair{dPadUp, Control::ArrowUp}, std::pair{w, Control::ArrowUp},
                                       std::pair{down, Control::ArrowDown}}) {
        keys.press(input);
        keys.holdArrow(input, arrow);
    }
    // w also holds ArrowUp, but dPadUp still holds that arrow, so only ArrowDown is reported as
    // freed.
    EXPECT_EQ(keys.releaseAll(Device::Keyboard), std::vector<Control>{Control::ArrowDown});
    EXPECT_TRUE(keys.holds(dPadUp));
    EXPECT_FALSE(keys.holds(w));
    // With down gone, steering passes to dPadUp, the newest input still holding an arrow.
    EXPECT_EQ(keys.steering(), Control::ArrowUp);
    EXPECT_EQ(keys.releaseAll(Device::Controller), std::vector<Control>{Control::ArrowUp});
    EXPECT_EQ(keys.steering(), Control::None);
}

// The newest input holding an arrow steers; letting go of it hands the steering to the newest one
// still holding an arrow, and an arrow is free once no input holds it.
TEST(KeyControls, TheNewestInputHoldingAnArrowSteersAndItsReleaseHandsTheSteeringBack) {
    const auto w = KeyControls::Input::key(Keyboard::W, KeyLocation::STANDARD);
    const auto up = KeyControls::Input::key(Keyboard::UP, KeyLocation::STANDARD);
    const auto down = KeyControls::Input::key(Keyboard::DOWN, KeyLocation::STANDARD);
    const auto dPadDown = KeyControls::Input::controller(0, 12);
    // A step either presses an input and gives it an arrow, or, when arrow is None, releases it
    // and checks every field of the Released it returns; steering is checked after each step.
    struct Step {
        KeyControls::Input input;
        Control arrow;  // pressed, holding this arrow; None: released
        KeyControls::Released released;
        Control steering;
    };
    // Third roll traced: w, down and up are held, and up steers. Releasing up reports ArrowUp with
    // arrowFree false, because w still holds it, and wasSteering true; steering goes to down, the
    // newest still held. Releasing down then frees ArrowDown and hands steering back to w's
    // ArrowUp.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } rolls[] = {
        {"down rolled to up, the older let go first",
         {{down, Control::ArrowDown, {}, Control::ArrowDown},
          {up, Control::ArrowUp, {}, Control::ArrowUp},
          {down, Control::None, {Control::ArrowDown, true, false}, Control::ArrowUp},
          {up, Control::None, {Control::ArrowUp, true, true}, Control::None}}},
        {"up rolled to a controller's down, the newer let go first",
         {{up, Control::ArrowUp, {}, Control::ArrowUp},
          {dPadDown, Control::ArrowDown, {}, Control::ArrowDown},
          {dPadDown, Control::None, {Control::ArrowDown, true, true}, Control::ArrowUp},
          {up, Control::None, {Control::ArrowUp, true, true}, Control::None}}},
        {"two keys on one arrow, and the other arrow between them",
         {{w, Control::ArrowUp, {}, Control::ArrowUp},
          {down, Control::ArrowDown, {}, Control::ArrowDown},
          {up, Control::ArrowUp, {}, Control::ArrowUp},
          {up, Control::None, {Control::ArrowUp, false, true}, Control::ArrowDown},
          {down, Control::None, {Control::ArrowDown, true, true}, Control::ArrowUp},
          {w, Control::None, {Control::ArrowUp, true, true}, Control::None}}},
    };
    for (const auto& roll : rolls) {
        // Each roll gets its own KeyControls so no held input carries over between rolls.
        KeyControls keys;
        for (std::size_t index = 0; index < roll.steps.size(); ++index) {
            const Step& step = roll.steps[index];
            // Steps are numbered from 1 in the failure label.
            const std::string where = std::string(roll.what) + ", step " + std::to_string(index + 1);
            if (step.arrow != Control::None) {
                keys.press(step.input);
                keys.holdArrow(step.input, step.arrow);
            } else {
                const KeyControls::Released released = keys.release(step.input);
                EXPECT_EQ(released.arrow, step.released.arrow) << where;
                EXPECT_EQ(released.arrowFree, step.released.arrowFree) << where;
                EXPECT_EQ(released.wasSteering, step.released.wasSteering) << where;
            }
            EXPECT_EQ(keys.steering(), step.steering) << where;
        }
    }
}

}  // namespace
