/*
 * Parses both bytecodes before installing, and stores them only after install returns, so any
 * throw leaves the previous pair in place.
 */
#include "platform/gpu/Program3D.h"

namespace platform {

void Program3D::upload(std::span<const std::uint8_t> vertexProgram, std::span<const std::uint8_t> fragmentProgram) {
    requireUsable();
    AgalProgram vertex = AgalProgram::parse(vertexProgram, AgalProgramKind::Vertex);
    AgalProgram fragment = AgalProgram::parse(fragmentProgram, AgalProgramKind::Fragment);
    install(vertex, fragment);
    mVertex = std::move(vertex);
    mFragment = std::move(fragment);
}

}  // namespace platform
