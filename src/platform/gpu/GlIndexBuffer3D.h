/*
 * Declares the GL-backed index buffer: one GL buffer holding numIndices unsigned 16-bit indices,
 * filled through write() and deleted in release() only while the shared core is alive. name()
 * exposes the buffer for binding as the element array when drawing.
 */
#pragma once

#include <memory>

#include "platform/gpu/GlContextCore.h"
#include "platform/gpu/IndexBuffer3D.h"

namespace platform {

// An IndexBuffer3D as one GL buffer of unsigned 16-bit indices.
class GlIndexBuffer3D : public IndexBuffer3D {
public:
    GlIndexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core,
                    int numIndices, GLenum usage);
    ~GlIndexBuffer3D() override;

    GLuint name() const noexcept { return mBuffer; }

protected:
    void write(int startOffset, std::span<const std::uint16_t> values) override;
    void release() noexcept override;

private:
    std::shared_ptr<GlContextCore> mCore;
    GLuint mBuffer;
    GLenum mUsage;
};

}  // namespace platform
