#include "engine/display/QuadBatch.h"

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/display/Sprite3D.h"
#include "engine/utils/MatrixUtil.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// Walks the subtree as the compilation does: children without a visible area are skipped, masks
// and clip rectangles below the root are reported as not applied.
void checkCompilable(const DisplayObject& object, bool isRoot) {
    if (dynamic_cast<const Sprite3D*>(&object)) {
        throw platform::IllegalOperationError("Sprite3D objects cannot be flattened");
    }
    if (!isRoot) {
        if (object.mask()) platform::trace("[Vovuvuzo] Masks are ignored on children of a flattened sprite.");
        const auto* sprite = dynamic_cast<const Sprite*>(&object);
        if (sprite && sprite->clipRect()) {
            platform::trace("[Vovuvuzo] ClipRects are ignored on children of a flattened sprite.");
        }
    }
    const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
    if (!container) return;
    for (int i = 0; i < container->numChildren(); ++i) {
        const std::shared_ptr<DisplayObject> child = container->getChildAt(i);
        if (child->hasVisibleArea()) checkCompilable(*child, false);
    }
}

}  // namespace

void QuadBatch::compile(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches) {
    checkCompilable(object, true);
    if (quadBatches.empty()) {
        quadBatches.push_back(std::make_shared<QuadBatch>());
    } else {
        quadBatches.front()->reset();
    }
    while (quadBatches.size() > 1) {
        quadBatches.back()->dispose();
        quadBatches.pop_back();
    }
}

void QuadBatch::optimize(std::vector<std::shared_ptr<QuadBatch>>&) {}

void QuadBatch::renderCustom(const platform::Matrix3D&, double, std::string_view) {}

void QuadBatch::reset() {
    mNumQuads = 0;
}

platform::Rectangle& QuadBatch::getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const {
    if (targetSpace == this) {
        result.setEmpty();
        return result;
    }
    platform::Matrix toTarget;
    getTransformationMatrix(targetSpace, toTarget);
    const platform::Point origin = MatrixUtil::transformCoords(toTarget, 0.0, 0.0);
    result.setTo(origin.x, origin.y, 0.0, 0.0);
    return result;
}

void QuadBatch::render(RenderSupport&, double) {}

void QuadBatch::dispose() {
    mNumQuads = 0;
    DisplayObject::dispose();
}

}  // namespace vovuvuzo
