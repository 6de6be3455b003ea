#pragma once

namespace platform {

// How a vertex attribute reads its 32-bit values from a vertex buffer (float2 reads (x, y, 0, 1)).
namespace Context3DVertexBufferFormat {

inline constexpr const char* FLOAT_1 = "float1";
inline constexpr const char* FLOAT_2 = "float2";
inline constexpr const char* FLOAT_3 = "float3";
inline constexpr const char* FLOAT_4 = "float4";

}  // namespace Context3DVertexBufferFormat

}  // namespace platform
