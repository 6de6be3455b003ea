#pragma once

namespace platform {

// The two program kinds whose constants Context3D sets.
namespace Context3DProgramType {

inline constexpr const char* VERTEX = "vertex";
inline constexpr const char* FRAGMENT = "fragment";

}  // namespace Context3DProgramType

}  // namespace platform
