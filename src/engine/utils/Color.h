#pragma once

#include <cstdint>

// Colours are unsigned 32-bit values: 0xRRGGBB, or 0xAARRGGBB where alpha is included.
namespace vovuvuzo::Color {

inline constexpr std::uint32_t WHITE = 0xFFFFFF;
inline constexpr std::uint32_t SILVER = 0xC0C0C0;
inline constexpr std::uint32_t GRAY = 0x808080;
inline constexpr std::uint32_t BLACK = 0x000000;
inline constexpr std::uint32_t RED = 0xFF0000;
inline constexpr std::uint32_t MAROON = 0x800000;
inline constexpr std::uint32_t YELLOW = 0xFFFF00;
inline constexpr std::uint32_t OLIVE = 0x808000;
inline constexpr std::uint32_t LIME = 0x00FF00;
inline constexpr std::uint32_t GREEN = 0x008000;
inline constexpr std::uint32_t AQUA = 0x00FFFF;
inline constexpr std::uint32_t TEAL = 0x008080;
inline constexpr std::uint32_t BLUE = 0x0000FF;
inline constexpr std::uint32_t NAVY = 0x000080;
inline constexpr std::uint32_t FUCHSIA = 0xFF00FF;
inline constexpr std::uint32_t PURPLE = 0x800080;

constexpr std::int32_t getAlpha(std::uint32_t color) noexcept { return static_cast<std::int32_t>((color >> 24) & 0xFF); }
constexpr std::int32_t getRed(std::uint32_t color) noexcept { return static_cast<std::int32_t>((color >> 16) & 0xFF); }
constexpr std::int32_t getGreen(std::uint32_t color) noexcept { return static_cast<std::int32_t>((color >> 8) & 0xFF); }
constexpr std::int32_t getBlue(std::uint32_t color) noexcept { return static_cast<std::int32_t>(color & 0xFF); }

// The channels are not masked: a value outside 0..255 spills into the neighbouring channels (a
// negative one sets every higher bit); keeping them in range is the caller's business.
constexpr std::uint32_t rgb(std::int32_t red, std::int32_t green, std::int32_t blue) noexcept {
    return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           static_cast<std::uint32_t>(blue);
}
constexpr std::uint32_t argb(std::int32_t alpha, std::int32_t red, std::int32_t green, std::int32_t blue) noexcept {
    return (static_cast<std::uint32_t>(alpha) << 24) | rgb(red, green, blue);
}

}  // namespace vovuvuzo::Color
