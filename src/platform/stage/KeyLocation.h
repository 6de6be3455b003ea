#pragma once

#include <cstdint>

namespace platform {

// Where on the keyboard a key is: the runtime's key location values.
class KeyLocation {
public:
    static constexpr std::uint32_t STANDARD = 0;
    static constexpr std::uint32_t LEFT = 1;
    static constexpr std::uint32_t RIGHT = 2;
    static constexpr std::uint32_t NUM_PAD = 3;
    // A game controller's D-pad, stick and buttons.
    static constexpr std::uint32_t D_PAD = 4;

    KeyLocation() = delete;
};

}  // namespace platform
