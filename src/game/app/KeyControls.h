#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The keys the game answers, by the runtime's key codes: Up, W or keypad 8 stand for the up arrow,
// Down, S or keypad 2 for the down arrow, Enter or Space for the screen's main button, L for the end
// panel's leaderboard button, Escape or P for the pause, which also closes the leaderboard
// (PadControls names a game controller's inputs the same way, and gives its Start the pause of a
// run and the main button elsewhere: PauseOrMainButton, which no key stands for). The inputs held,
// keys and controllers' inputs alike, are kept in the order they went down, each with the arrow its
// press took, so that a key's repeat and the release of an input not held change nothing. The
// newest input holding an arrow steers: letting go of it hands the steering back to the newest
// input still holding one, as if that one was pressed again.
class KeyControls {
public:
    enum class Control { None, ArrowUp, ArrowDown, MainButton, Leaderboard, Pause, PauseOrMainButton };

    // What holds a control: a key (its code and location: the keyboard's Enter and the keypad's are
    // two keys, as two fingers are) or a game controller's input (the controller and the input's
    // number).
    struct Input {
        enum class Device { Keyboard, Controller };

        static Input key(std::uint32_t keyCode, std::uint32_t keyLocation) noexcept {
            return {Device::Keyboard, keyCode, keyLocation};
        }
        static Input controller(std::int32_t controller, int input) noexcept {
            return {Device::Controller, static_cast<std::uint32_t>(controller), static_cast<std::uint32_t>(input)};
        }
        bool operator==(const Input&) const = default;

        Device device;
        std::uint32_t code;
        std::uint32_t part;
    };

    // What the release of an input let go of: the arrow its press took (None when it took none),
    // whether no other input holds that arrow now, and whether the input was steering.
    struct Released {
        Control arrow = Control::None;
        bool arrowFree = false;
        bool wasSteering = false;
    };

    static Control controlOf(std::uint32_t keyCode) noexcept;

    // The input went down: true when it was not held (a first press, not a repeat). It is held now.
    bool press(const Input& input);
    bool press(std::uint32_t keyCode, std::uint32_t keyLocation) { return press(Input::key(keyCode, keyLocation)); }
    // The held input's press took the arrow: it holds that arrow now.
    void holdArrow(const Input& input, Control arrow);
    // The input went up.
    Released release(const Input& input);
    Released release(std::uint32_t keyCode, std::uint32_t keyLocation) {
        return release(Input::key(keyCode, keyLocation));
    }
    // Every input of the device counts as released: the arrows they held that no input holds now,
    // each once.
    std::vector<Control> releaseAll(Input::Device device);

    bool holds(const Input& input) const;
    // Whether an input holds the arrow.
    bool holdsArrow(Control arrow) const;
    // The arrow of the newest input holding one: the one that steers; None when none is held.
    Control steering() const;

private:
    struct Held {
        Input input;
        Control arrow;
    };

    std::vector<Held>::iterator find(const Input& input);

    // The inputs held, oldest first.
    std::vector<Held> mHeld;
};

}  // namespace game
