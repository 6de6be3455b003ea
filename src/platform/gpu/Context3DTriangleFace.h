#pragma once

namespace platform {

// Triangle faces for culling and stencil actions, by the names Context3D takes.
namespace Context3DTriangleFace {

inline constexpr const char* BACK = "back";
inline constexpr const char* FRONT = "front";
inline constexpr const char* FRONT_AND_BACK = "frontAndBack";
inline constexpr const char* NONE = "none";

}  // namespace Context3DTriangleFace

}  // namespace platform
