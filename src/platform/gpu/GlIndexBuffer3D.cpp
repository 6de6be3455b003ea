#include "platform/gpu/GlIndexBuffer3D.h"

namespace platform {

namespace {

GLsizeiptr bytesOf(std::size_t indices) noexcept {
    return static_cast<GLsizeiptr>(indices * sizeof(std::uint16_t));
}

}  // namespace

// Data goes in through the array-buffer binding (GL buffers have no fixed kind), so uploads never
// disturb the element binding of the vertex array used for drawing.
GlIndexBuffer3D::GlIndexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, std::shared_ptr<GlContextCore> core,
                                 int numIndices, GLenum usage)
    : IndexBuffer3D(std::move(link), id, numIndices), mCore(std::move(core)), mUsage(usage) {
    GlStateCache& cache = mCore->begin();
    mBuffer = mCore->createBuffer();
    cache.bindArrayBuffer(mBuffer);
    mCore->gl().BufferData(GL_ARRAY_BUFFER, bytesOf(static_cast<std::size_t>(numIndices)), nullptr, mUsage);
}

GlIndexBuffer3D::~GlIndexBuffer3D() {
    dispose();
}

void GlIndexBuffer3D::write(int startOffset, std::span<const std::uint16_t> values) {
    GlStateCache& cache = mCore->begin();
    cache.bindArrayBuffer(mBuffer);
    if (startOffset == 0 && values.size() == static_cast<std::size_t>(numIndices())) {
        mCore->gl().BufferData(GL_ARRAY_BUFFER, bytesOf(values.size()), values.data(), mUsage);
    } else {
        mCore->gl().BufferSubData(GL_ARRAY_BUFFER, bytesOf(static_cast<std::size_t>(startOffset)),
                                  bytesOf(values.size()), values.data());
    }
}

void GlIndexBuffer3D::release() noexcept {
    if (!mCore->alive()) return;
    mCore->begin();
    mCore->deleteBuffer(mBuffer);
}

}  // namespace platform
