/*
 * Maps an SDL key symbol and modifier mask to the runtime's key description. `codeFor` chooses the
 * key code and location, `charFor` chooses the typed character, and `keyFor` joins them with the
 * Ctrl, Alt and Shift flags. Both helpers test contiguous symbol ranges first and then fall back
 * to a switch. A symbol neither helper knows gives a key code and character of 0, but its modifier
 * flags are still set.
 */
#include "platform/stage/SdlKeyMap.h"

#include <SDL.h>

#include <string_view>

#include "platform/stage/KeyLocation.h"
#include "platform/stage/Keyboard.h"

namespace platform {

namespace {

// `location` is 0 for keys whose case names no KeyLocation.
struct Code {
    std::uint32_t keyCode;
    std::uint32_t location;
};

Code codeFor(SDL_Keycode symbol) {
    // Adds the offset from SDL's first symbol to the runtime's first code, which relies on both
    // running in the same order: SDLK_c gives Keyboard::A + 2.
    if (symbol >= SDLK_a && symbol <= SDLK_z) return {Keyboard::A + static_cast<std::uint32_t>(symbol - SDLK_a), 0};
    if (symbol >= SDLK_0 && symbol <= SDLK_9) {
        return {Keyboard::NUMBER_0 + static_cast<std::uint32_t>(symbol - SDLK_0), 0};
    }
    if (symbol >= SDLK_F1 && symbol <= SDLK_F12)
        return {Keyboard::F1 + static_cast<std::uint32_t>(symbol - SDLK_F1), 0};
    if (symbol >= SDLK_F13 && symbol <= SDLK_F15) {
        // SDL keeps F13 to F15 in a range apart from F1 to F12; they continue after F12, so
        // SDLK_F13 gives Keyboard::F1 + 12.
        return {Keyboard::F1 + 12 + static_cast<std::uint32_t>(symbol - SDLK_F13), 0};
    }
    if (symbol >= SDLK_KP_1 && symbol <= SDLK_KP_9) {
        // SDLK_KP_1 gives NUMPAD_0 + 1; keypad 0 lies outside SDL's 1 to 9 range and is matched in
        // the switch below.
        return {Keyboard::NUMPAD_0 + 1 + static_cast<std::uint32_t>(symbol - SDLK_KP_1), KeyLocation::NUM_PAD};
    }
    switch (symbol) {
        case SDLK_BACKSPACE: return {Keyboard::BACKSPACE, 0};
        case SDLK_TAB: return {Keyboard::TAB, 0};
        case SDLK_RETURN: return {Keyboard::ENTER, 0};
        case SDLK_LGUI: return {Keyboard::COMMAND, KeyLocation::LEFT};
        case SDLK_RGUI: return {Keyboard::COMMAND, KeyLocation::RIGHT};
        case SDLK_LSHIFT: return {Keyboard::SHIFT, KeyLocation::LEFT};
        case SDLK_RSHIFT: return {Keyboard::SHIFT, KeyLocation::RIGHT};
        case SDLK_LCTRL: return {Keyboard::CONTROL, KeyLocation::LEFT};
        case SDLK_RCTRL: return {Keyboard::CONTROL, KeyLocation::RIGHT};
        case SDLK_LALT: return {Keyboard::ALTERNATE, KeyLocation::LEFT};
        case SDLK_RALT: return {Keyboard::ALTERNATE, KeyLocation::RIGHT};
        case SDLK_PAUSE: return {Keyboard::PAUSE, 0};
        case SDLK_CAPSLOCK: return {Keyboard::CAPS_LOCK, 0};
        case SDLK_ESCAPE: return {Keyboard::ESCAPE, 0};
        case SDLK_SPACE: return {Keyboard::SPACE, 0};
        case SDLK_PAGEUP: return {Keyboard::PAGE_UP, 0};
        case SDLK_PAGEDOWN: return {Keyboard::PAGE_DOWN, 0};
        case SDLK_END: return {Keyboard::END, 0};
        case SDLK_HOME: return {Keyboard::HOME, 0};
        case SDLK_LEFT: return {Keyboard::LEFT, 0};
        case SDLK_UP: return {Keyboard::UP, 0};
        case SDLK_RIGHT: return {Keyboard::RIGHT, 0};
        case SDLK_DOWN: return {Keyboard::DOWN, 0};
        case SDLK_INSERT: return {Keyboard::INSERT, 0};
        case SDLK_DELETE: return {Keyboard::DELETE, 0};
        case SDLK_KP_0: return {Keyboard::NUMPAD_0, KeyLocation::NUM_PAD};
        case SDLK_KP_MULTIPLY: return {Keyboard::NUMPAD_MULTIPLY, KeyLocation::NUM_PAD};
        case SDLK_KP_PLUS: return {Keyboard::NUMPAD_ADD, KeyLocation::NUM_PAD};
        // Keypad Enter shares the main Enter's code and differs only in its location.
        case SDLK_KP_ENTER: return {Keyboard::ENTER, KeyLocation::NUM_PAD};
        case SDLK_KP_MINUS: return {Keyboard::NUMPAD_SUBTRACT, KeyLocation::NUM_PAD};
        case SDLK_KP_PERIOD: return {Keyboard::NUMPAD_DECIMAL, KeyLocation::NUM_PAD};
        case SDLK_KP_DIVIDE: return {Keyboard::NUMPAD_DIVIDE, KeyLocation::NUM_PAD};
        case SDLK_NUMLOCKCLEAR: return {Keyboard::NUM_LOCK, KeyLocation::NUM_PAD};
        case SDLK_SCROLLLOCK: return {Keyboard::SCROLL_LOCK, 0};
        case SDLK_SEMICOLON: return {Keyboard::SEMICOLON, 0};
        case SDLK_EQUALS: return {Keyboard::EQUAL, 0};
        case SDLK_COMMA: return {Keyboard::COMMA, 0};
        case SDLK_MINUS: return {Keyboard::MINUS, 0};
        case SDLK_PERIOD: return {Keyboard::PERIOD, 0};
        case SDLK_SLASH: return {Keyboard::SLASH, 0};
        case SDLK_BACKQUOTE: return {Keyboard::BACKQUOTE, 0};
        case SDLK_LEFTBRACKET: return {Keyboard::LEFTBRACKET, 0};
        case SDLK_BACKSLASH: return {Keyboard::BACKSLASH, 0};
        case SDLK_RIGHTBRACKET: return {Keyboard::RIGHTBRACKET, 0};
        case SDLK_QUOTE: return {Keyboard::QUOTE, 0};
        // Unknown symbols give key code 0 with no location.
        default: return {0, 0};
    }
}

// The character a key types on a US layout.
std::uint32_t charFor(SDL_Keycode symbol, bool shift, bool capsLock) {
    // SDL's letter symbols are the lowercase characters. Shift and Caps Lock cancel each other, so
    // Shift with Caps Lock on types lowercase 'a'.
    if (symbol >= SDLK_a && symbol <= SDLK_z) {
        return static_cast<std::uint32_t>(shift != capsLock ? symbol - SDLK_a + 'A' : symbol);
    }
    // The two strings are parallel, so a character's index in `plain` picks its shifted form: '1'
    // gives '!', '/' gives '?', '`' gives '~'.
    static constexpr std::string_view plain = "1234567890-=[]\\;',./`";
    static constexpr std::string_view shifted = "!@#$%^&*()_+{}|:\"<>?~";
    // Only symbols below 128 are plain characters, so only they are narrowed to a char and looked
    // up.
    if (symbol >= 0 && symbol < 128) {
        const auto found = plain.find(static_cast<char>(symbol));
        if (found != std::string_view::npos) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(shift ? shifted[found] : plain[found]));
        }
    }
    // Keypad digits type their digit whatever Shift or Num Lock say.
    if (symbol >= SDLK_KP_1 && symbol <= SDLK_KP_9) return static_cast<std::uint32_t>('1' + (symbol - SDLK_KP_1));
    switch (symbol) {
        case SDLK_SPACE: return ' ';
        case SDLK_RETURN:
        // Enter, Backspace, Tab, Escape and Delete give their ASCII control codes.
        case SDLK_KP_ENTER: return 13;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_ESCAPE: return 27;
        case SDLK_DELETE: return 127;
        case SDLK_KP_0: return '0';
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_PERIOD: return '.';
        case SDLK_KP_DIVIDE: return '/';
        default: return 0;
    }
}

}  // namespace

NativeKeyboardEvent::Key SdlKeyMap::keyFor(std::int32_t symbol, std::uint16_t modifiers) {
    const Code code = codeFor(symbol);
    // The same Shift state decides both the typed character and the `shiftKey` flag.
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    NativeKeyboardEvent::Key key;
    key.keyCode = code.keyCode;
    key.keyLocation = code.location;
    // Caps Lock reaches only `charFor`, where it changes letters alone.
    key.charCode = charFor(symbol, shift, (modifiers & KMOD_CAPS) != 0);
    // SDL's combined masks are set when either the left or the right key is held.
    key.ctrlKey = (modifiers & KMOD_CTRL) != 0;
    key.altKey = (modifiers & KMOD_ALT) != 0;
    key.shiftKey = shift;
    return key;
}

}  // namespace platform
