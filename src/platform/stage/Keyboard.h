/*
 * Key code constants of the runtime. Letters without their own constant are A plus the letter's
 * offset, so C is 65 + 2 = 67.
 */
#pragma once

#include <cstdint>

namespace platform {

// The runtime's key codes. Letters are A = 65 .. Z = 90 and digits 0 = 48 .. 9 = 57 (NUMBER_0 +
// digit); the number pad's digits are NUMPAD_0 + digit; function keys F1 + n - 1.
class Keyboard {
public:
    static constexpr std::uint32_t BACKSPACE = 8;
    static constexpr std::uint32_t TAB = 9;
    static constexpr std::uint32_t ENTER = 13;
    // Shares the code space with the others; no constant here repeats a value.
    static constexpr std::uint32_t COMMAND = 15;
    static constexpr std::uint32_t SHIFT = 16;
    static constexpr std::uint32_t CONTROL = 17;
    static constexpr std::uint32_t ALTERNATE = 18;
    static constexpr std::uint32_t PAUSE = 19;
    static constexpr std::uint32_t CAPS_LOCK = 20;
    static constexpr std::uint32_t ESCAPE = 27;
    static constexpr std::uint32_t SPACE = 32;
    static constexpr std::uint32_t PAGE_UP = 33;
    static constexpr std::uint32_t PAGE_DOWN = 34;
    static constexpr std::uint32_t END = 35;
    static constexpr std::uint32_t HOME = 36;
    static constexpr std::uint32_t LEFT = 37;
    static constexpr std::uint32_t UP = 38;
    static constexpr std::uint32_t RIGHT = 39;
    static constexpr std::uint32_t DOWN = 40;
    static constexpr std::uint32_t INSERT = 45;
    static constexpr std::uint32_t DELETE = 46;
    // Digit 7 is NUMBER_0 + 7 = 55.
    static constexpr std::uint32_t NUMBER_0 = 48;
    static constexpr std::uint32_t A = 65;
    static constexpr std::uint32_t L = 76;
    static constexpr std::uint32_t P = 80;
    static constexpr std::uint32_t S = 83;
    static constexpr std::uint32_t W = 87;
    static constexpr std::uint32_t Z = 90;
    // Number-pad 5 is NUMPAD_0 + 5 = 101; the pad's operator keys follow at 106 through 111, with
    // 108 unnamed.
    static constexpr std::uint32_t NUMPAD_0 = 96;
    static constexpr std::uint32_t NUMPAD_MULTIPLY = 106;
    static constexpr std::uint32_t NUMPAD_ADD = 107;
    static constexpr std::uint32_t NUMPAD_SUBTRACT = 109;
    static constexpr std::uint32_t NUMPAD_DECIMAL = 110;
    static constexpr std::uint32_t NUMPAD_DIVIDE = 111;
    // F5 is F1 + 5 - 1 = 116.
    static constexpr std::uint32_t F1 = 112;
    static constexpr std::uint32_t NUM_LOCK = 144;
    static constexpr std::uint32_t SCROLL_LOCK = 145;
    // Punctuation codes lie above the letter, digit and function ranges, in 186 to 192 and 219 to
    // 222.
    static constexpr std::uint32_t SEMICOLON = 186;
    static constexpr std::uint32_t EQUAL = 187;
    static constexpr std::uint32_t COMMA = 188;
    static constexpr std::uint32_t MINUS = 189;
    static constexpr std::uint32_t PERIOD = 190;
    static constexpr std::uint32_t SLASH = 191;
    static constexpr std::uint32_t BACKQUOTE = 192;
    static constexpr std::uint32_t LEFTBRACKET = 219;
    static constexpr std::uint32_t BACKSLASH = 220;
    static constexpr std::uint32_t RIGHTBRACKET = 221;
    static constexpr std::uint32_t QUOTE = 222;

    Keyboard() = delete;
};

}  // namespace platform
