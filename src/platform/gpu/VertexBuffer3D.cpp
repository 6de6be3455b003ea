/*
 * Checks vertex uploads against the buffer's vertex count and its values per vertex, then passes a
 * span of floats to the subclass's write. Double input is narrowed to float through a reused
 * static buffer first.
 */
#include "platform/gpu/VertexBuffer3D.h"

#include <string>
#include <vector>

#include "platform/util/Error.h"

namespace platform {

void VertexBuffer3D::uploadFromVector(std::span<const double> data, int startVertex, int numVertices) {
    const std::size_t count = checkedUploadSize(data.size(), startVertex, numVertices);
    // One conversion buffer serves every upload (main thread only), so steady uploads allocate nothing.
    static std::vector<float> converted;
    // resize keeps the vector's capacity, so memory is allocated again only when an upload is
    // larger than any earlier one.
    converted.resize(count);
    for (std::size_t i = 0; i < count; ++i) converted[i] = static_cast<float>(data[i]);
    write(startVertex, std::span<const float>(converted.data(), count));
}

void VertexBuffer3D::uploadFromVector(std::span<const float> data, int startVertex, int numVertices) {
    const std::size_t count = checkedUploadSize(data.size(), startVertex, numVertices);
    write(startVertex, data.first(count));
}

std::size_t VertexBuffer3D::checkedUploadSize(std::size_t dataSize, int startVertex, int numVertices) const {
    requireUsable();
    // Written as a subtraction so the bound cannot overflow int: for a 10-vertex buffer, start 8
    // with 3 vertices fails because 3 > 2.
    if (startVertex < 0 || numVertices < 0 || numVertices > mNumVertices - startVertex) {
        throw RangeError("Vertex upload of " + std::to_string(numVertices) + " vertices at " +
                         std::to_string(startVertex) + " leaves the buffer of " + std::to_string(mNumVertices) +
                         " vertices.");
    }
    // The product is taken in size_t: 3 vertices of 5 floats need 15 values. Any data beyond that
    // count is ignored.
    const std::size_t count = static_cast<std::size_t>(numVertices) * static_cast<std::size_t>(mData32PerVertex);
    if (dataSize < count) throw RangeError("Vertex upload data holds fewer values than the vertices need.");
    return count;
}

}  // namespace platform
