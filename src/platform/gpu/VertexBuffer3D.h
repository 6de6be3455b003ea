#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/gpu/Context3DResource.h"

namespace platform {

// A buffer of vertices, each data32PerVertex 32-bit floats, made by Context3D::createVertexBuffer.
class VertexBuffer3D : public Context3DResource {
public:
    virtual ~VertexBuffer3D() = default;

    int numVertices() const noexcept { return mNumVertices; }
    int data32PerVertex() const noexcept { return mData32PerVertex; }

    // Writes numVertices vertices from the start of data (converted to 32-bit floats) at
    // startVertex. RangeError when the range leaves the buffer or data is too short.
    void uploadFromVector(std::span<const double> data, int startVertex, int numVertices);
    // The same for values already in the buffer's format: they go to the GPU as they stand.
    void uploadFromVector(std::span<const float> data, int startVertex, int numVertices);

protected:
    VertexBuffer3D(std::shared_ptr<const Context3DLink> link, int id, int numVertices, int data32PerVertex) noexcept
        : Context3DResource(std::move(link), id), mNumVertices(numVertices), mData32PerVertex(data32PerVertex) {}

    virtual void write(int startVertex, std::span<const float> values) = 0;

private:
    // The number of values the upload writes, after checking its range and the data's length.
    std::size_t checkedUploadSize(std::size_t dataSize, int startVertex, int numVertices) const;

    int mNumVertices;
    int mData32PerVertex;
};

}  // namespace platform
