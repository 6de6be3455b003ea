// The keys the game answers, and a held key told from its repeats.
#include "game/app/KeyControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/stage/KeyLocation.h"
#include "platform/stage/Keyboard.h"

namespace {

using game::KeyControls;
using Control = game::KeyControls::Control;
using platform::Keyboard;
using platform::KeyLocation;

TEST(KeyControls, TheArrowKeysWAndSTheKeypadEnterSpaceEscapeAndPStandForTheGamesControls) {
    const std::pair<std::uint32_t, Control> keys[] = {
        {Keyboard::UP, Control::ArrowUp},        {Keyboard::W, Control::ArrowUp},
        {Keyboard::NUMPAD_0 + 8, Control::ArrowUp}, {Keyboard::DOWN, Control::ArrowDown},
        {Keyboard::S, Control::ArrowDown},       {Keyboard::NUMPAD_0 + 2, Control::ArrowDown},
        {Keyboard::ENTER, Control::MainButton},  {Keyboard::SPACE, Control::MainButton},
        {Keyboard::ESCAPE, Control::Pause},      {Keyboard::P, Control::Pause},
        {Keyboard::LEFT, Control::None},         {Keyboard::A, Control::None},
        {Keyboard::NUMPAD_0 + 5, Control::None}, {Keyboard::F1 + 10, Control::None},
    };
    for (const auto& [keyCode, control] : keys) EXPECT_EQ(KeyControls::controlOf(keyCode), control) << keyCode;
}

TEST(KeyControls, OnlyAKeysFirstPressCountsAndOnlyTheReleaseOfAKeyHoldingAnArrowLetsGoOfIt) {
    KeyControls keys;
    EXPECT_TRUE(keys.press(Keyboard::UP, KeyLocation::STANDARD));
    EXPECT_FALSE(keys.press(Keyboard::UP, KeyLocation::STANDARD)) << "a repeat counted as a press";
    EXPECT_TRUE(keys.press(Keyboard::UP, KeyLocation::D_PAD)) << "a controller's Up is a key of its own";
    keys.holdArrow(Keyboard::UP, KeyLocation::STANDARD);
    EXPECT_FALSE(keys.release(Keyboard::UP, KeyLocation::D_PAD)) << "its press took no arrow";
    EXPECT_TRUE(keys.release(Keyboard::UP, KeyLocation::STANDARD));
    EXPECT_FALSE(keys.release(Keyboard::UP, KeyLocation::STANDARD)) << "released twice";
    EXPECT_TRUE(keys.press(Keyboard::UP, KeyLocation::STANDARD)) << "pressed again after its release";
}

TEST(KeyControls, ReleasingEveryKeySaysWhetherOneHeldAnArrowAndLeavesTheirReleasesWithoutEffect) {
    KeyControls keys;
    keys.press(Keyboard::ENTER, KeyLocation::STANDARD);
    EXPECT_FALSE(keys.releaseAll());
    keys.press(Keyboard::ENTER, KeyLocation::STANDARD);
    keys.press(Keyboard::S, KeyLocation::STANDARD);
    keys.holdArrow(Keyboard::S, KeyLocation::STANDARD);
    EXPECT_TRUE(keys.releaseAll());
    EXPECT_FALSE(keys.release(Keyboard::S, KeyLocation::STANDARD));
    EXPECT_TRUE(keys.press(Keyboard::ENTER, KeyLocation::STANDARD)) << "still held after every key was released";
}

}  // namespace
