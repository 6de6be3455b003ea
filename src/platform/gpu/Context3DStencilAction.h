#pragma once

namespace platform {

// What a stencil test outcome does to the stencil value, by the names Context3D takes.
namespace Context3DStencilAction {

inline constexpr const char* DECREMENT_SATURATE = "decrementSaturate";
inline constexpr const char* DECREMENT_WRAP = "decrementWrap";
inline constexpr const char* INCREMENT_SATURATE = "incrementSaturate";
inline constexpr const char* INCREMENT_WRAP = "incrementWrap";
inline constexpr const char* INVERT = "invert";
inline constexpr const char* KEEP = "keep";
inline constexpr const char* SET = "set";
inline constexpr const char* ZERO = "zero";

}  // namespace Context3DStencilAction

}  // namespace platform
