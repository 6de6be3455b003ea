/*
 * Checks that SdlKeyMap::keyFor turns an SDL key symbol and the modifiers held into the runtime's
 * key: its key code, character code, location and modifier flags. Each case calls keyFor directly,
 * with no window or event queue, so the mapping is tested apart from the stage.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/stage/KeyLocation.h"
#include "platform/stage/Keyboard.h"
#include "platform/stage/SdlKeyMap.h"

namespace {

using platform::Keyboard;
using platform::KeyLocation;
using platform::SdlKeyMap;

// Letters take the upper-case code as key code whatever is held. The character follows shift and
// caps lock as an exclusive or, so caps lock with shift gives 'a' again. Shifted digits and
// punctuation give the shifted character ('!' for 1, '"' for the quote). Modifier keys give no
// character but do give a side, and a key with no mapping gives 0 for both codes at the standard
// location.
TEST(SdlKeyMapTest, KeysGetTheRuntimesCodesCharactersAndLocations) {
    // Each row gives a key's SDL symbol and modifier mask, then the key code, character code and
    // location keyFor must return. Number-pad digits count up from 96 (7 gives 103) and keep the
    // digit as their character.
    const struct {
        const char* name;
        SDL_Keycode symbol;
        Uint16 modifiers;
        std::uint32_t keyCode;
        std::uint32_t charCode;
        std::uint32_t location;
    } cases[] = {
        {"a", SDLK_a, KMOD_NONE, 65, 'a', KeyLocation::STANDARD},
        {"shift a", SDLK_a, KMOD_LSHIFT, 65, 'A', KeyLocation::STANDARD},
        {"caps lock a", SDLK_a, KMOD_CAPS, 65, 'A', KeyLocation::STANDARD},
        {"caps lock shift a", SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 65, 'a', KeyLocation::STANDARD},
        {"z", SDLK_z, KMOD_NONE, 90, 'z', KeyLocation::STANDARD},
        {"0", SDLK_0, KMOD_NONE, 48, '0', KeyLocation::STANDARD},
        {"shift 1", SDLK_1, KMOD_LSHIFT, 49, '!', KeyLocation::STANDARD},
        {"9", SDLK_9, KMOD_NONE, 57, '9', KeyLocation::STANDARD},
        {"left shift", SDLK_LSHIFT, KMOD_LSHIFT, Keyboard::SHIFT, 0, KeyLocation::LEFT},
        {"right shift", SDLK_RSHIFT, KMOD_NONE, 16, 0, KeyLocation::RIGHT},
        {"left control", SDLK_LCTRL, KMOD_NONE, Keyboard::CONTROL, 0, KeyLocation::LEFT},
        {"right control", SDLK_RCTRL, KMOD_NONE, 17, 0, KeyLocation::RIGHT},
        {"left command", SDLK_LGUI, KMOD_NONE, Keyboard::COMMAND, 0, KeyLocation::LEFT},
        {"alt", SDLK_LALT, KMOD_NONE, 18, 0, KeyLocation::LEFT},
        {"enter", SDLK_RETURN, KMOD_NONE, Keyboard::ENTER, 13, KeyLocation::STANDARD},
        {"number pad enter", SDLK_KP_ENTER, KMOD_NONE, 13, 13, KeyLocation::NUM_PAD},
        {"escape", SDLK_ESCAPE, KMOD_NONE, Keyboard::ESCAPE, 27, KeyLocation::STANDARD},
        {"backspace", SDLK_BACKSPACE, KMOD_NONE, Keyboard::BACKSPACE, 8, KeyLocation::STANDARD},
        {"tab", SDLK_TAB, KMOD_NONE, 9, 9, KeyLocation::STANDARD},
        {"space", SDLK_SPACE, KMOD_NONE, 32, ' ', KeyLocation::STANDARD},
        {"delete", SDLK_DELETE, KMOD_NONE, 46, 127, KeyLocation::STANDARD},
        {"left", SDLK_LEFT, KMOD_NONE, Keyboard::LEFT, 0, KeyLocation::STANDARD},
        {"up", SDLK_UP, KMOD_NONE, 38, 0, KeyLocation::STANDARD},
        {"right", SDLK_RIGHT, KMOD_NONE, 39, 0, KeyLocation::STANDARD},
        {"down", SDLK_DOWN, KMOD_NONE, Keyboard::DOWN, 0, KeyLocation::STANDARD},
        {"page down", SDLK_PAGEDOWN, KMOD_NONE, 34, 0, KeyLocation::STANDARD},
        {"F1", SDLK_F1, KMOD_NONE, 112, 0, KeyLocation::STANDARD},
        {"F12", SDLK_F12, KMOD_NONE, 123, 0, KeyLocation::STANDARD},
        {"F15", SDLK_F15, KMOD_NONE, 126, 0, KeyLocation::STANDARD},
        {"number pad 0", SDLK_KP_0, KMOD_NONE, 96, '0', KeyLocation::NUM_PAD},
        {"number pad 7", SDLK_KP_7, KMOD_NONE, 103, '7', KeyLocation::NUM_PAD},
        {"number pad +", SDLK_KP_PLUS, KMOD_NONE, 107, '+', KeyLocation::NUM_PAD},
        {"semicolon", SDLK_SEMICOLON, KMOD_NONE, 186, ';', KeyLocation::STANDARD},
        {"shift quote", SDLK_QUOTE, KMOD_LSHIFT, 222, '"', KeyLocation::STANDARD},
        {"slash", SDLK_SLASH, KMOD_NONE, 191, '/', KeyLocation::STANDARD},
        {"unmapped", SDLK_AUDIOPLAY, KMOD_NONE, 0, 0, KeyLocation::STANDARD},
    };
    // SCOPED_TRACE puts the row's name on any failure, since the three expectations below do not
    // name the row themselves.
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        const auto key = SdlKeyMap::keyFor(expected.symbol, expected.modifiers);
        EXPECT_EQ(key.keyCode, expected.keyCode);
        EXPECT_EQ(key.charCode, expected.charCode);
        EXPECT_EQ(key.keyLocation, expected.location);
    }
}

// The flags come from the modifier mask, not from the key pressed: right control, left alt and
// right shift set all three flags, while num lock alone sets none of them.
TEST(SdlKeyMapTest, ModifierFlagsFollowEitherSide) {
    const auto key = SdlKeyMap::keyFor(SDLK_x, KMOD_RCTRL | KMOD_LALT | KMOD_RSHIFT);
    EXPECT_TRUE(key.ctrlKey);
    EXPECT_TRUE(key.altKey);
    EXPECT_TRUE(key.shiftKey);
    const auto plain = SdlKeyMap::keyFor(SDLK_x, KMOD_NUM);
    EXPECT_FALSE(plain.ctrlKey || plain.altKey || plain.shiftKey);
}

}  // namespace
