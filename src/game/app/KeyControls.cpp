/*
 * Tracks the held inputs in press order, so that repeats, stray releases and the choice of
 * steering arrow all follow from one vector. press adds an entry with no arrow, and holdArrow
 * stamps the arrow the caller chose for that input. release and releaseAll remove entries and
 * report which arrows became free, and steering reads the newest entry holding an arrow.
 */
#include "game/app/KeyControls.h"

#include <algorithm>

#include "platform/stage/Keyboard.h"

namespace game {

KeyControls::Control KeyControls::controlOf(std::uint32_t keyCode) noexcept {
    using platform::Keyboard;
    switch (keyCode) {
        case Keyboard::UP:
        case Keyboard::W:
        // Keypad 8 and 2 are matched as NUMPAD_0 plus the digit.
        case Keyboard::NUMPAD_0 + 8: return Control::ArrowUp;
        case Keyboard::DOWN:
        case Keyboard::S:
        case Keyboard::NUMPAD_0 + 2: return Control::ArrowDown;
        case Keyboard::ENTER:
        case Keyboard::SPACE: return Control::MainButton;
        case Keyboard::L: return Control::Leaderboard;
        case Keyboard::ESCAPE:
        case Keyboard::P: return Control::Pause;
        default: return Control::None;
    }
}

bool KeyControls::press(const Input& input) {
    if (holds(input)) return false;
    mHeld.push_back({input, Control::None});
    return true;
}

void KeyControls::holdArrow(const Input& input, Control arrow) {
    const auto held = find(input);
    if (held != mHeld.end()) held->arrow = arrow;
}

KeyControls::Released KeyControls::release(const Input& input) {
    const auto held = find(input);
    if (held == mHeld.end()) return {};
    const Control arrow = held->arrow;
    const auto holdingArrow = [](const Held& each) { return each.arrow != Control::None; };
    // The input was steering only if no newer entry holds an arrow. For example, with [W up, S
    // down] held, releasing S gives true and W then steers, while releasing W gives false.
    const bool steered = arrow != Control::None && std::none_of(held + 1, mHeld.end(), holdingArrow);
    mHeld.erase(held);
    return {arrow, arrow != Control::None && !holdsArrow(arrow), steered};
}

std::vector<KeyControls::Control> KeyControls::releaseAll(Input::Device device) {
    std::vector<Control> arrows;
    for (const Control arrow : {Control::ArrowUp, Control::ArrowDown}) {
        if (holdsArrow(arrow)) arrows.push_back(arrow);
    }
    // Arrows are collected before erasing and filtered after, so an arrow still held by another
    // device's input is not reported.
    std::erase_if(mHeld, [device](const Held& each) { return each.input.device == device; });
    std::erase_if(arrows, [this](Control arrow) { return holdsArrow(arrow); });
    return arrows;
}

std::vector<KeyControls::Held>::iterator KeyControls::find(const Input& input) {
    return std::find_if(mHeld.begin(), mHeld.end(), [&input](const Held& each) { return each.input == input; });
}

bool KeyControls::holds(const Input& input) const {
    return std::any_of(mHeld.begin(), mHeld.end(), [&input](const Held& each) { return each.input == input; });
}

bool KeyControls::holdsArrow(Control arrow) const {
    return std::any_of(mHeld.begin(), mHeld.end(), [arrow](const Held& each) { return each.arrow == arrow; });
}

KeyControls::Control KeyControls::steering() const {
    const auto newest =
        std::find_if(mHeld.rbegin(), mHeld.rend(), [](const Held& each) { return each.arrow != Control::None; });
    return newest == mHeld.rend() ? Control::None : newest->arrow;
}

}  // namespace game
