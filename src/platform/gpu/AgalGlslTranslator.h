#pragma once

#include <string>

#include "platform/gpu/AgalProgram.h"

namespace platform {

struct GlslProgramSource {
    std::string vertex;
    std::string fragment;
};

// Translates a checked vertex and fragment program pair into GLSL 3.30 core shaders.
// Interface of the result: attribute va<i> at location i; uniform arrays "vc" (128 registers) and
// "fc" (28); samplers "fs<i>"; the uniform "qm_yFlip" multiplies the output y (-1 while rendering
// into a texture, so that the picture's top lands in row 0). Clip-space z is mapped from the
// 0..w range the bytecode uses to GL's -w..w.
class AgalGlslTranslator {
public:
    static constexpr const char* VERTEX_CONSTANTS = "vc";
    static constexpr const char* FRAGMENT_CONSTANTS = "fc";
    static constexpr const char* Y_FLIP = "qm_yFlip";

    AgalGlslTranslator() = delete;

    static GlslProgramSource translate(const AgalProgram& vertex, const AgalProgram& fragment);
    static std::string samplerName(int index);
};

}  // namespace platform
