#pragma once

#include <cstdint>

#include "platform/stage/NativeKeyboardEvent.h"

namespace platform {

// Translates SDL's key symbols and modifier states into the runtime's keyboard values: the key
// code (Keyboard), the typed character (US layout; Shift and Caps Lock applied; 0 for keys that
// type nothing), the key location and the modifier flags. Keys without a runtime code give 0.
class SdlKeyMap {
public:
    SdlKeyMap() = delete;

    // `symbol` is an SDL_Keycode, `modifiers` an SDL_Keymod combination.
    static NativeKeyboardEvent::Key keyFor(std::int32_t symbol, std::uint16_t modifiers);
};

}  // namespace platform
