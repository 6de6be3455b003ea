/*
 * String names for the ten blend factors that Context3D::setBlendFactors takes as its source and
 * destination factor. By the blend formula, ONE for the source and ZERO for the destination gives
 * source * 1 + destination * 0, so the source replaces what was there.
 */
#pragma once

namespace platform {

// Blend factors for Context3D::setBlendFactors (result = source * sourceFactor + destination * destinationFactor).
namespace Context3DBlendFactor {

inline constexpr const char* DESTINATION_ALPHA = "destinationAlpha";
inline constexpr const char* DESTINATION_COLOR = "destinationColor";
inline constexpr const char* ONE = "one";
inline constexpr const char* ONE_MINUS_DESTINATION_ALPHA = "oneMinusDestinationAlpha";
inline constexpr const char* ONE_MINUS_DESTINATION_COLOR = "oneMinusDestinationColor";
inline constexpr const char* ONE_MINUS_SOURCE_ALPHA = "oneMinusSourceAlpha";
inline constexpr const char* ONE_MINUS_SOURCE_COLOR = "oneMinusSourceColor";
inline constexpr const char* SOURCE_ALPHA = "sourceAlpha";
inline constexpr const char* SOURCE_COLOR = "sourceColor";
inline constexpr const char* ZERO = "zero";

}  // namespace Context3DBlendFactor

}  // namespace platform
