#include "game/app/KeyControls.h"

#include <algorithm>

#include "platform/stage/Keyboard.h"

namespace game {

KeyControls::Control KeyControls::controlOf(std::uint32_t keyCode) noexcept {
    using platform::Keyboard;
    switch (keyCode) {
        case Keyboard::UP:
        case Keyboard::W:
        case Keyboard::NUMPAD_0 + 8: return Control::ArrowUp;
        case Keyboard::DOWN:
        case Keyboard::S:
        case Keyboard::NUMPAD_0 + 2: return Control::ArrowDown;
        case Keyboard::ENTER:
        case Keyboard::SPACE: return Control::MainButton;
        case Keyboard::ESCAPE:
        case Keyboard::P: return Control::Pause;
        default: return Control::None;
    }
}

bool KeyControls::press(std::uint32_t keyCode, std::uint32_t keyLocation) {
    return mHeld.emplace(std::make_pair(keyCode, keyLocation), false).second;
}

void KeyControls::holdArrow(std::uint32_t keyCode, std::uint32_t keyLocation) {
    const auto held = mHeld.find({keyCode, keyLocation});
    if (held != mHeld.end()) held->second = true;
}

bool KeyControls::release(std::uint32_t keyCode, std::uint32_t keyLocation) {
    const auto held = mHeld.find({keyCode, keyLocation});
    if (held == mHeld.end()) return false;
    const bool heldArrow = held->second;
    mHeld.erase(held);
    return heldArrow;
}

bool KeyControls::releaseAll() {
    const bool heldArrow = std::any_of(mHeld.begin(), mHeld.end(), [](const auto& held) { return held.second; });
    mHeld.clear();
    return heldArrow;
}

}  // namespace game
