/*
 * Holds four vertices positioned as a rectangle and keeps two flags in step with their colours:
 * mTinted says whether colours or alpha matter, and mOneColor says whether all four vertices share
 * one colour and alpha. Each colour or alpha setter notes a scene change only when a value
 * differs. It then writes the vertex data, refreshes mOneColor through noteColors, calls
 * onVertexDataChanged so subclasses can react, and recomputes mTinted last. Copies go through
 * drawnVertexData, so a subclass can supply adjusted vertices, and getBounds picks the cheapest
 * path for the target space.
 */
#include "engine/display/Quad.h"

#include <cstring>

#include "engine/display/CompactColor.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/Color.h"
#include "engine/utils/SceneChanges.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

// Only the colour decides mTinted here; the onVertexDataChanged call runs Quad's own empty
// version, since a derived part is not built yet.
Quad::Quad(double width, double height, std::uint32_t color, bool premultipliedAlpha)
    : mVertexData(4, premultipliedAlpha), mTinted(color != Color::WHITE) {
    if (width == 0.0 || height == 0.0) {
        throw platform::ArgumentError("Invalid size: width and height must not be zero");
    }
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
    mVertexData.setUniformColor(color);
    onVertexDataChanged();
}

std::uint32_t Quad::getVertexColor(int vertexID) const {
    return mVertexData.getColor(vertexID);
}

void Quad::setVertexColor(int vertexID, std::uint32_t color) {
    if (getVertexColor(vertexID) != color) SceneChanges::note();
    mVertexData.setColor(vertexID, color);
    noteColors();
    onVertexDataChanged();
    // The vertex data's own tint report keeps the quad tinted when this vertex turns white while
    // another vertex stays coloured.
    mTinted = color != Color::WHITE || mVertexData.tinted();
}

double Quad::getVertexAlpha(int vertexID) const {
    return mVertexData.getAlpha(vertexID);
}

void Quad::setVertexAlpha(int vertexID, double alpha) {
    if (getVertexAlpha(vertexID) != alpha) SceneChanges::note();
    mVertexData.setAlpha(vertexID, alpha);
    noteColors();
    onVertexDataChanged();
    mTinted = alpha != 1.0 || mVertexData.tinted();
}

std::uint32_t Quad::color() const {
    return mVertexData.getColor(0);
}

// The loop only decides whether to note a change, stopping at the first vertex that differs;
// setUniformColor then writes all four.
void Quad::setColor(std::uint32_t value) {
    for (int vertex = 0; vertex < 4; ++vertex) {
        if (getVertexColor(vertex) == value) continue;
        SceneChanges::note();
        break;
    }
    mVertexData.setUniformColor(value);
    noteColors();
    onVertexDataChanged();
    // Unlike the per-vertex setters, this also counts the object's alpha.
    mTinted = value != Color::WHITE || alpha() != 1.0 || mVertexData.tinted();
}

void Quad::setAlpha(double value) noexcept {
    DisplayObject::setAlpha(value);
    mTinted = value < 1.0 || mVertexData.tinted();
}

// Passes the raw numbers from the first vertex on, from which sharedBy compares the four vertices.
void Quad::noteColors() noexcept {
    mOneColor = CompactColor::sharedBy(mVertexData.rawData().data());
}

void Quad::copyVertexDataTo(VertexData& targetData, int vertexID) const {
    // drawnVertexData is read instead of mVertexData, so an Image's texture-adjusted copy is what
    // reaches the target.
    copyQuadTransformed(drawnVertexData(), targetData, vertexID, nullptr);
}

void Quad::copyVertexDataTransformedTo(VertexData& targetData, int vertexID, const platform::Matrix* matrix) const {
    copyQuadTransformed(drawnVertexData(), targetData, vertexID, matrix);
}

// The per-quad copy of every frame, written out for four vertices; a target too short for them
// goes through the vertex data's own copy, which reports the range.
void Quad::copyQuadTransformed(const VertexData& source, VertexData& targetData, int vertexID,
                               const platform::Matrix* matrix) {
    constexpr int stride = VertexData::ELEMENTS_PER_VERTEX;
    // With a target of 8 vertices, vertexID 4 takes the fast path, while 5 or a negative ID falls
    // back.
    if (vertexID < 0 || vertexID > targetData.numVertices() - 4) {
        source.copyTransformedTo(targetData, vertexID, matrix, 0, 4);
        return;
    }
    const double* from = source.rawData().data();
    double* to = targetData.rawData().data() + static_cast<std::ptrdiff_t>(vertexID) * stride;
    // Everything after the position, colours and texture coordinates, is copied bitwise.
    constexpr std::size_t restBytes = (stride - 2) * sizeof(double);
    for (int vertex = 0; vertex < 4; ++vertex, from += stride, to += stride) {
        if (matrix) {
            const double x = from[0];
            const double y = from[1];
            // The grouping fixes the rounding order; changing it alters results in the last bit.
            to[0] = (matrix->a * x + matrix->c * y) + matrix->tx;
            to[1] = (matrix->d * y + matrix->b * x) + matrix->ty;
        } else {
            to[0] = from[0];
            to[1] = from[1];
        }
        std::memcpy(to + 2, from + 2, restBytes);
    }
}

platform::Rectangle& Quad::getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    platform::Point corner;
    // Vertex 3 is the bottom-right corner, and vertex 0 sits at the origin as the constructor and
    // Image::readjustSize place it.
    if (targetSpace == this) {
        mVertexData.getPosition(3, corner);
        result.setTo(0.0, 0.0, corner.x, corner.y);
    } else if (targetSpace == parent() && rotation() == 0.0) {
        mVertexData.getPosition(3, corner);
        const double sx = scaleX();
        const double sy = scaleY();
        result.setTo(x() - pivotX() * sx, y() - pivotY() * sy, corner.x * sx, corner.y * sy);
        if (sx < 0.0) {
            result.width *= -1.0;
            result.x -= result.width;
        }
        if (sy < 0.0) {
            result.height *= -1.0;
            result.y -= result.height;
        }
    } else if (is3D() && stage()) {
        platform::Vector3D camera;
        stage()->getCameraPosition(targetSpace, camera);
        platform::Matrix3D toTarget;
        getTransformationMatrix3D(targetSpace, toTarget);
        mVertexData.getBoundsProjected(&toTarget, &camera, 0, 4, result);
    } else {
        platform::Matrix toTarget;
        getTransformationMatrix(targetSpace, toTarget);
        mVertexData.getBounds(&toTarget, 0, 4, result);
    }
    return result;
}

void Quad::render(RenderSupport& support, double parentAlpha) {
    // No texture is passed, so the quad is batched as untextured.
    support.batchQuad(*this, parentAlpha);
}

// Empty hook; Image overrides it to invalidate its cache.
void Quad::onVertexDataChanged() {}

}  // namespace vovuvuzo
