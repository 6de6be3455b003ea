#pragma once

namespace platform {

// Texture formats: 32-bit BGRA pixels, or block-compressed data (uploaded from ATF).
namespace Context3DTextureFormat {

inline constexpr const char* BGRA = "bgra";
inline constexpr const char* COMPRESSED = "compressed";
inline constexpr const char* COMPRESSED_ALPHA = "compressedAlpha";

}  // namespace Context3DTextureFormat

}  // namespace platform
