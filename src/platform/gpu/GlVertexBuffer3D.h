#pragma once

#include <memory>

#include "platform/gpu/GlContextCore.h"
#include "platform/gpu/VertexBuffer3D.h"

namespace platform {

// A VertexBuffer3D as one GL buffer of 32-bit floats, allocated once at its full size.
class GlVertexBuffer3D : public VertexBuffer3D {
public:
    GlVertexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core,
                     int numVertices, int data32PerVertex, GLenum usage);
    ~GlVertexBuffer3D() override;

    GLuint name() const noexcept { return mBuffer; }

protected:
    void write(int startVertex, std::span<const float> values) override;
    void release() noexcept override;

private:
    std::shared_ptr<GlContextCore> mCore;
    GLuint mBuffer;
    GLenum mUsage;
};

}  // namespace platform
