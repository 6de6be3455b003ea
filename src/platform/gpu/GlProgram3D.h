#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/GlContextCore.h"
#include "platform/gpu/Program3D.h"

namespace platform {

struct Context3DState;

// A Program3D as a linked GLSL program translated from the uploaded bytecode.
class GlProgram3D : public Program3D {
public:
    GlProgram3D(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core) noexcept
        : Program3D(std::move(link), id), mCore(std::move(core)) {}
    ~GlProgram3D() override;

    // Makes the program current and brings its uniforms up to date with the context's constants
    // and the render target's orientation (flipY while drawing into a texture).
    void use(const Context3DState& state, bool flipY);

protected:
    void install(const AgalProgram& vertex, const AgalProgram& fragment) override;
    void release() noexcept override;

private:
    struct Uniforms {
        GLint vertexConstants = -1;
        GLint fragmentConstants = -1;
        GLint yFlip = -1;
    };

    std::shared_ptr<GlContextCore> mCore;
    GLuint mProgram = 0;
    Uniforms mUniforms;
    int mVertexRegisters = 0;
    int mFragmentRegisters = 0;
    std::uint64_t mVertexVersion = 0;
    std::uint64_t mFragmentVersion = 0;
    float mYFlip = 0.0f;
};

}  // namespace platform
