#include "engine/display/Sprite.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/BlendMode.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/SceneChanges.h"

namespace vovuvuzo {

Sprite::~Sprite() = default;

void Sprite::flatten(bool ignoreChildOrder) {
    SceneChanges::note();
    mFlattenRequested = true;
    mFlattenOptimized = ignoreChildOrder;
    broadcastEventWith(Event::FLATTEN);
}

// The flattened batches disposed note the change: a drawn flattening always holds one.
void Sprite::unflatten() {
    mFlattenRequested = false;
    disposeFlattenedContents();
}

bool Sprite::isFlattened() const noexcept {
    return mFlattenedContents.has_value() || mFlattenRequested;
}

void Sprite::disposeFlattenedContents() {
    if (!mFlattenedContents) return;
    for (const auto& batch : *mFlattenedContents) batch->dispose();
    mFlattenedContents.reset();
}

void Sprite::setClipRect(const platform::Rectangle* value) {
    if (value ? mClipRect != *value : mClipRect.has_value()) SceneChanges::note();
    if (mClipRect && value) {
        mClipRect->copyFrom(*value);
    } else if (value) {
        mClipRect = *value;
    } else {
        mClipRect.reset();
    }
}

// Under rotation or skew the result is the axis-aligned box around the transformed rectangle.
const platform::Rectangle* Sprite::getClipRect(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    if (!mClipRect) return nullptr;
    platform::Matrix toTarget;
    getTransformationMatrix(targetSpace, toTarget);
    constexpr double largest = std::numeric_limits<double>::max();
    double minX = largest;
    double maxX = -largest;
    double minY = largest;
    double maxY = -largest;
    const double xs[] = {mClipRect->left(), mClipRect->left(), mClipRect->right(), mClipRect->right()};
    const double ys[] = {mClipRect->top(), mClipRect->bottom(), mClipRect->top(), mClipRect->bottom()};
    for (int corner = 0; corner < 4; ++corner) {
        const platform::Point mapped = MatrixUtil::transformCoords(toTarget, xs[corner], ys[corner]);
        minX = minX < mapped.x ? minX : mapped.x;
        maxX = maxX > mapped.x ? maxX : mapped.x;
        minY = minY < mapped.y ? minY : mapped.y;
        maxY = maxY > mapped.y ? maxY : mapped.y;
    }
    result.setTo(minX, minY, maxX - minX, maxY - minY);
    return &result;
}

std::optional<platform::Rectangle> Sprite::getClipRect(const DisplayObject* targetSpace) const {
    platform::Rectangle result;
    if (!getClipRect(targetSpace, result)) return std::nullopt;
    return result;
}

platform::Rectangle& Sprite::getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    DisplayObjectContainer::getBounds(targetSpace, result);
    platform::Rectangle clip;
    if (getClipRect(targetSpace, clip)) RectangleUtil::intersect(result, clip, result);
    return result;
}

DisplayObject* Sprite::hitTest(const platform::Point& localPoint, bool forTouch) {
    if (mClipRect && !mClipRect->containsPoint(localPoint)) return nullptr;
    return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

void Sprite::render(RenderSupport& support, double parentAlpha) {
    // Remembered, so that the clip stack stays balanced even if drawing changes the clip rectangle.
    const bool clipped = mClipRect.has_value();
    if (clipped) {
        platform::Rectangle stageClip;
        getClipRect(stage(), stageClip);
        if (support.pushClipRect(stageClip).isEmpty()) {
            support.popClipRect();
            return;
        }
    }
    if (isFlattened()) {
        renderFlattened(support, parentAlpha);
    } else {
        DisplayObjectContainer::render(support, parentAlpha);
    }
    if (clipped) support.popClipRect();
}

// The batches hold the subtree in the sprite's own space; the sprite's matrix on the support places
// them, its alpha is applied here.
void Sprite::renderFlattened(RenderSupport& support, double parentAlpha) {
    if (!mFlattenedContents) mFlattenedContents.emplace();
    std::vector<std::shared_ptr<QuadBatch>>& batches = *mFlattenedContents;
    if (mFlattenRequested) {
        compileFlattenedContents(support, batches);
        mFlattenRequested = false;
    }
    const double renderAlpha = parentAlpha * alpha();
    const platform::Matrix3D mvpMatrix = support.mvpMatrix3D();
    support.finishQuadBatch();
    support.raiseDrawCount(static_cast<std::uint32_t>(batches.size()));
    // Drawing a batch may unflatten the sprite; the walk then ends.
    for (std::size_t i = 0; mFlattenedContents && i < mFlattenedContents->size(); ++i) {
        const std::shared_ptr<QuadBatch> batch = (*mFlattenedContents)[i];
        const std::string_view batchMode = batch->blendMode();
        batch->renderCustom(mvpMatrix, renderAlpha, batchMode == BlendMode::AUTO ? support.blendMode() : batchMode);
    }
}

// A filter in the subtree draws its passes through a render support of its own, which moves the
// context to other targets and stencil references. The quads batched so far are drawn first, and
// afterwards the support's target is selected again, with its masks and clip rectangle in force.
void Sprite::compileFlattenedContents(RenderSupport& support, std::vector<std::shared_ptr<QuadBatch>>& batches) {
    support.finishQuadBatch();
    QuadBatch::compile(*this, batches);
    if (mFlattenOptimized) QuadBatch::optimize(batches);
    const Vovuvuzo* const engine = Vovuvuzo::current();
    if (engine && engine->context()) {
        support.setRenderTarget(support.renderTarget());
    } else {
        support.applyClipRect();
    }
}

void Sprite::dispose() {
    disposeFlattenedContents();
    DisplayObjectContainer::dispose();
}

}  // namespace vovuvuzo
