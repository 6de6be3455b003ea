#pragma once

namespace platform {

// How Stage3D::requestContext3D may create its context.
namespace Context3DRenderMode {

inline constexpr const char* AUTO = "auto";
inline constexpr const char* SOFTWARE = "software";

}  // namespace Context3DRenderMode

}  // namespace platform
