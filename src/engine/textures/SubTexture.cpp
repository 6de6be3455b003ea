/*
 * A sub-texture's whole mapping is fixed once in the constructor as one matrix in the parent's
 * unit coordinates. A rotated region first gets a translate and a quarter-turn, then every region
 * gets a scale by its size over the parent's and a translate by its offset. rootMatrix chains
 * these matrices from this texture up through each SubTexture parent. adjustTexCoords maps
 * coordinate pairs through that chain, and adjustVertexData also moves a quad's corners by the
 * trim frame.
 */
#include "engine/textures/SubTexture.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/textures/ConcreteTexture.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/VertexData.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// The check runs inside the initializer list, before mParent->root() dereferences the parent.
const std::shared_ptr<Texture>& requireParent(const std::shared_ptr<Texture>& parent) {
    if (!parent) throw platform::ArgumentError("Texture cannot be null");
    return parent;
}

}  // namespace

SubTexture::SubTexture(std::shared_ptr<Texture> parent, const platform::Rectangle* region, bool ownsParent,
                       const platform::Rectangle* frame, bool rotated)
    : mParent(requireParent(parent)),
      mRoot(mParent->root()),
      mOwnsParent(ownsParent),
      mRegion(region ? *region : platform::Rectangle(0.0, 0.0, mParent->width(), mParent->height())),
      mRotated(rotated),
      mWidth(rotated ? mRegion.height : mRegion.width),
      mHeight(rotated ? mRegion.width : mRegion.height) {
    if (frame) mFrame = *frame;
    if (mRotated) {
        mTransformationMatrix.translate(0.0, -1.0);
        mTransformationMatrix.rotate(std::numbers::pi / 2.0);
    }
    // The frame is compared with the displayed size, whose width and height are already swapped
    // for a rotated region.
    if (mFrame && (mFrame->x > 0.0 || mFrame->y > 0.0 || mFrame->right() < mWidth || mFrame->bottom() < mHeight)) {
        platform::trace("[Vovuvuzo] Warning: frames inside the texture's region are unsupported.");
    }
    // For example, with a 512 x 256 parent and region (128, 64, 64, 32), both scales are 0.125 and
    // both offsets 0.25, so (0, 0) maps to (0.25, 0.25).
    mTransformationMatrix.scale(mRegion.width / mParent->width(), mRegion.height / mParent->height());
    mTransformationMatrix.translate(mRegion.x / mParent->width(), mRegion.y / mParent->height());
}

platform::Rectangle SubTexture::clipping() const {
    const platform::Point topLeft = MatrixUtil::transformCoords(mTransformationMatrix, 0.0, 0.0);
    const platform::Point bottomRight = MatrixUtil::transformCoords(mTransformationMatrix, 1.0, 1.0);
    platform::Rectangle clipping(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    // A rotated region maps (0, 0) to its right edge and (1, 1) to its left edge, giving a
    // negative width that is normalised here.
    RectangleUtil::normalize(clipping);
    return clipping;
}

// The walk stops at the first texture that is not a SubTexture. Each parent's matrix is
// concatenated after its child's, so the innermost region is applied first.
platform::Matrix& SubTexture::rootMatrix(platform::Matrix& result) const noexcept {
    result.identity();
    for (const Texture* texture = this; const auto* sub = dynamic_cast<const SubTexture*>(texture);
         texture = sub->mParent.get()) {
        result.concat(sub->mTransformationMatrix);
    }
    return result;
}

void SubTexture::adjustTexCoords(std::span<double> texCoords, int startIndex, int stride, int count) {
    // Sums and products are done in long long so large arguments cannot overflow int.
    const long long step = static_cast<long long>(stride) + 2;
    const long long length = static_cast<long long>(texCoords.size());
    // A negative count means every pair that fits. For example, 20 numbers with start 2 and stride
    // 6 give step 8 and count 3, at indices 2, 10 and 18.
    if (count < 0) count = static_cast<int>(std::trunc(static_cast<double>(length - startIndex - 2) / step + 1.0));
    const long long end = startIndex + step * count;
    // With no pairs the method returns before the range check, so it never raises then.
    if (count <= 0) return;
    // A negative stride makes the step below 2 and is refused along with a start or last pair
    // outside the array.
    if (startIndex < 0 || step < 2 || end - step + 2 > length) {
        throw platform::RangeError("Texture coordinates " + std::to_string(startIndex) + " to " +
                                   std::to_string(end - step + 1) + " are outside the array of " +
                                   std::to_string(length) + " numbers.");
    }
    platform::Matrix matrix;
    rootMatrix(matrix);
    platform::Point mapped;
    for (long long i = startIndex; i < end; i += step) {
        const auto index = static_cast<std::size_t>(i);
        MatrixUtil::transformCoords(matrix, texCoords[index], texCoords[index + 1], mapped);
        texCoords[index] = mapped.x;
        texCoords[index + 1] = mapped.y;
    }
}

void SubTexture::adjustVertexData(VertexData& vertexData, int vertexID, int count) {
    if (vertexID < 0 || count < 0 || static_cast<long long>(vertexID) + count > vertexData.numVertices()) {
        throw platform::RangeError("Vertices " + std::to_string(vertexID) + " to " +
                                   std::to_string(static_cast<long long>(vertexID) + count - 1) +
                                   " are outside the vertex data of " + std::to_string(vertexData.numVertices()) +
                                   " vertices.");
    }
    // The frame is checked together with the range before any coordinate changes.
    if (mFrame && count != 4) throw platform::ArgumentError("Textures with a frame can only be used on quads");
    adjustTexCoords(vertexData.rawData(), vertexID * VertexData::ELEMENTS_PER_VERTEX + VertexData::TEXCOORD_OFFSET,
                    VertexData::ELEMENTS_PER_VERTEX - 2, count);
    if (!mFrame) return;
    // The four vertices are moved as top-left, top-right, bottom-left and bottom-right. For
    // example, frame (-2, -3, 20, 20) on a 16 x 14 texture gives deltas 2 and 3, and moves vertex
    // 0 by (2, 3) and vertex 3 by (-2, -3).
    const double deltaRight = mFrame->width + mFrame->x - mWidth;
    const double deltaBottom = mFrame->height + mFrame->y - mHeight;
    vertexData.translateVertex(vertexID, -mFrame->x, -mFrame->y);
    vertexData.translateVertex(vertexID + 1, -deltaRight, -mFrame->y);
    vertexData.translateVertex(vertexID + 2, -mFrame->x, -deltaBottom);
    vertexData.translateVertex(vertexID + 3, -deltaRight, -deltaBottom);
}

// Drawing properties come from the root directly, without walking the chain.
bool SubTexture::repeat() const noexcept {
    // The parent is used only when no root was found at construction.
    return mRoot ? mRoot->repeat() : mParent->repeat();
}

const std::shared_ptr<platform::TextureBase>& SubTexture::base() const noexcept {
    return mRoot ? mRoot->base() : mParent->base();
}

void SubTexture::dispose() {
    // An owned parent is disposed before this texture's own disposal.
    if (mOwnsParent) mParent->dispose();
    Texture::dispose();
}

}  // namespace vovuvuzo
