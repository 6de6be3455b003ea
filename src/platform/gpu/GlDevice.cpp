/*
 * Reports what the current GL driver says about itself, as a description string and a check for
 * CPU rendering by renderer name.
 */
#include "platform/gpu/GlDevice.h"

namespace platform {

namespace {

// GetString may return null, which is mapped to an empty string so the callers can concatenate and
// search safely.
std::string glString(const GlFunctions& gl, GLenum name) {
    const auto* text = reinterpret_cast<const char*>(gl.GetString(name));
    return text ? text : "";
}

}  // namespace

std::string GlDevice::description() const {
    return "OpenGL Vendor=" + glString(mGl, GL_VENDOR) + " Version=" + glString(mGl, GL_VERSION) +
           " Renderer=" + glString(mGl, GL_RENDERER) + " GLSL=" + glString(mGl, GL_SHADING_LANGUAGE_VERSION);
}

// A case-sensitive substring match on the renderer string, so any renderer name containing one of
// these words counts as software.
bool GlDevice::isSoftware() const {
    const std::string renderer = glString(mGl, GL_RENDERER);
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
           renderer.find("swrast") != std::string::npos;
}

}  // namespace platform
