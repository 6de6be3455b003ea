#pragma once

namespace platform {

// Usage hints for vertex and index buffers.
namespace Context3DBufferUsage {

inline constexpr const char* STATIC_DRAW = "staticDraw";
inline constexpr const char* DYNAMIC_DRAW = "dynamicDraw";

}  // namespace Context3DBufferUsage

}  // namespace platform
