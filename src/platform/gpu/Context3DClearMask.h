#pragma once

#include <cstdint>

namespace platform {

// Which buffers Context3D::clear clears (OR them together).
namespace Context3DClearMask {

inline constexpr std::uint32_t COLOR = 1;
inline constexpr std::uint32_t DEPTH = 2;
inline constexpr std::uint32_t STENCIL = 4;
inline constexpr std::uint32_t ALL = COLOR | DEPTH | STENCIL;

}  // namespace Context3DClearMask

}  // namespace platform
