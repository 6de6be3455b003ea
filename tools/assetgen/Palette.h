#pragma once

#include "assetgen/Colour.h"

// The colours every picture is drawn from: a meadow of pale greens under quartz-like crystal blues,
// a dark slate ink for outlines and text, and a few warm accents for the character, the gold tier
// and the digits.
namespace assetgen::palette {

inline constexpr Colour WHITE = Colour::hex(0xFFFFFF);
inline constexpr Colour INK = Colour::hex(0x2B4A5C);
inline constexpr Colour INK_SOFT = Colour::hex(0x5B7A8C);

inline constexpr Colour SKY_TOP = Colour::hex(0xBFE6F7);
inline constexpr Colour SKY_BOTTOM = Colour::hex(0xF2FBFF);

inline constexpr Colour CRYSTAL_PALE = Colour::hex(0xE6F6FF);
inline constexpr Colour CRYSTAL_LIGHT = Colour::hex(0xBFE6F7);
inline constexpr Colour CRYSTAL = Colour::hex(0x8FD0EE);
inline constexpr Colour CRYSTAL_DEEP = Colour::hex(0x5AAFD8);
inline constexpr Colour CRYSTAL_DARK = Colour::hex(0x2F7FB0);

inline constexpr Colour MEADOW_PALE = Colour::hex(0xDDF4DA);
inline constexpr Colour MEADOW_LIGHT = Colour::hex(0xB8E6B4);
inline constexpr Colour MEADOW = Colour::hex(0x8DD39A);
inline constexpr Colour MEADOW_DEEP = Colour::hex(0x5DB37D);
inline constexpr Colour MEADOW_DARK = Colour::hex(0x3E8C63);

inline constexpr Colour GOLD = Colour::hex(0xFFC94A);
inline constexpr Colour GOLD_DARK = Colour::hex(0xB77A12);
inline constexpr Colour CHICK = Colour::hex(0xFFE98A);
inline constexpr Colour CHICK_SHADE = Colour::hex(0xF5C84C);
inline constexpr Colour CORAL = Colour::hex(0xF0646E);
inline constexpr Colour CORAL_DARK = Colour::hex(0x9E2A36);
inline constexpr Colour LAVENDER = Colour::hex(0xB7A6F0);
inline constexpr Colour LAVENDER_DARK = Colour::hex(0x5E4BA8);
inline constexpr Colour SILVER = Colour::hex(0xDCE4EA);
inline constexpr Colour SILVER_DARK = Colour::hex(0x6F8190);
inline constexpr Colour BRONZE = Colour::hex(0xE0A070);
inline constexpr Colour BRONZE_DARK = Colour::hex(0x7E4A22);

}  // namespace assetgen::palette
