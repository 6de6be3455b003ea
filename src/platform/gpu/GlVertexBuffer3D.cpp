/*
 * Backs a VertexBuffer3D with one GL array buffer. The constructor creates the buffer and
 * allocates numVertices × data32PerVertex floats without data, write() uploads floats starting at
 * a vertex, and release() deletes the buffer through the context core. Each of these calls begin()
 * on the core first and binds through the core's state cache.
 */
#include "platform/gpu/GlVertexBuffer3D.h"

namespace platform {

namespace {

// Sizes are counted in floats; for example, 10 vertices of 3 floats are 30 floats, which is 120
// bytes.
GLsizeiptr bytesOf(std::size_t floats) noexcept {
    return static_cast<GLsizeiptr>(floats * sizeof(float));
}

}  // namespace

GlVertexBuffer3D::GlVertexBuffer3D(std::shared_ptr<const Context3DLink> link, int id,
                                   std::shared_ptr<GlContextCore> core, int numVertices, int data32PerVertex,
                                   GLenum usage)
    : VertexBuffer3D(std::move(link), id, numVertices, data32PerVertex), mCore(std::move(core)), mUsage(usage) {
    GlStateCache& cache = mCore->begin();
    mBuffer = mCore->createBuffer();
    cache.bindArrayBuffer(mBuffer);
    mCore->gl().BufferData(GL_ARRAY_BUFFER,
                           bytesOf(static_cast<std::size_t>(numVertices) * static_cast<std::size_t>(data32PerVertex)),
                           nullptr, mUsage);
}

GlVertexBuffer3D::~GlVertexBuffer3D() {
    dispose();
}

void GlVertexBuffer3D::write(int startVertex, std::span<const float> values) {
    GlStateCache& cache = mCore->begin();
    cache.bindArrayBuffer(mBuffer);
    const std::size_t capacity = static_cast<std::size_t>(numVertices()) * static_cast<std::size_t>(data32PerVertex());
    // Only a write that starts at vertex 0 and holds exactly the full capacity takes this path;
    // for example, 4 vertices of 5 floats need exactly 20 values.
    if (startVertex == 0 && values.size() == capacity) {
        // Replacing everything: let the driver hand out fresh storage instead of waiting on a draw.
        mCore->gl().BufferData(GL_ARRAY_BUFFER, bytesOf(capacity), values.data(), mUsage);
    } else {
        // The offset is first counted in floats and then in bytes: startVertex 2 with 5 floats per
        // vertex starts at float 10, byte 40.
        const std::size_t offset = static_cast<std::size_t>(startVertex) * static_cast<std::size_t>(data32PerVertex());
        mCore->gl().BufferSubData(GL_ARRAY_BUFFER, bytesOf(offset), bytesOf(values.size()), values.data());
    }
}

void GlVertexBuffer3D::release() noexcept {
    // Nothing is sent to GL once the core reports it is not alive.
    if (!mCore->alive()) return;
    mCore->begin();
    mCore->deleteBuffer(mBuffer);
}

}  // namespace platform
