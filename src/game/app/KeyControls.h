#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace game {

// The keys the game answers, by the runtime's key codes (a game controller's inputs arrive as
// these keys too): Up, W or keypad 8 stand for the up arrow, Down, S or keypad 2 for the down
// arrow, Enter or Space for the screen's main button, Escape or P for the pause. A held key
// repeats its key-down: the keys held are kept, each with whether its press took an arrow, so
// that a repeat, and the release of a key not held, change nothing. Keys are told apart by code
// and location (a keyboard's Up and a controller's are two keys, as two fingers are).
class KeyControls {
public:
    enum class Control { None, ArrowUp, ArrowDown, MainButton, Pause };

    static Control controlOf(std::uint32_t keyCode) noexcept;

    // The key went down: true when it was not held (a first press, not a repeat). It is held now.
    bool press(std::uint32_t keyCode, std::uint32_t keyLocation);
    // The held key's press took an arrow: its release lets go of it.
    void holdArrow(std::uint32_t keyCode, std::uint32_t keyLocation);
    // The key went up: whether it held an arrow.
    bool release(std::uint32_t keyCode, std::uint32_t keyLocation);
    // Every key counts as released: whether one of them held an arrow.
    bool releaseAll();

private:
    // The keys held, each with whether it holds an arrow.
    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> mHeld;
};

}  // namespace game
