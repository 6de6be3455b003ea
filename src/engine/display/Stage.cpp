/*
 * Root of the display tree: it keeps its own placement fixed, limits hit tests to the stage
 * rectangle and drives the per-frame loop. advanceTime broadcasts one reused EnterFrameEvent. For
 * "enterFrame" on the stage, getChildEventListeners takes receivers from a weak list that
 * DisplayObject fills through addEnterFrameListener and removeEnterFrameListener, not from a walk
 * of the tree. The camera sits at the stage centre plus the projection offset, focalLength in
 * front of the stage, and drawToBitmapData renders with it.
 */
#include "engine/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/errors/MissingContextError.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/MatrixUtil.h"
#include "platform/gpu/Context3D.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

Stage::Stage(int width, int height, std::uint32_t color)
    : mWidth(width),
      mHeight(height),
      mColor(color),
      mEnterFrameEvent(std::make_shared<EnterFrameEvent>(Event::ENTER_FRAME, 0.0)) {}

DisplayObject* Stage::hitTest(const platform::Point& localPoint, bool forTouch) {
    // For touches, an invisible or untouchable stage hides everything on it; plain hit tests skip
    // this check.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    // The comparisons are strict, so a point exactly on x == stageWidth still counts as inside.
    if (localPoint.x < 0.0 || localPoint.x > mWidth || localPoint.y < 0.0 || localPoint.y > mHeight) return nullptr;
    DisplayObject* const target = DisplayObjectContainer::hitTest(localPoint, forTouch);
    // Once past the checks above, a point that no child claims hits the stage itself, so the
    // result is never null.
    return target ? target : this;
}

void Stage::advanceTime(double passedTime) {
    // One event object serves every frame; reset clears the target and stop flags left by the
    // previous broadcast.
    mEnterFrameEvent->reset(Event::ENTER_FRAME, false, passedTime);
    broadcastEvent(*mEnterFrameEvent);
}

void Stage::getChildEventListeners(DisplayObject& object, std::string_view eventType, BroadcastList& listeners) {
    // Any other event type, or a broadcast asking about a different object, uses the usual tree
    // walk.
    if (eventType != Event::ENTER_FRAME || &object != this) {
        DisplayObjectContainer::getChildEventListeners(object, eventType, listeners);
        return;
    }
    // Entries of destroyed objects are dropped before gathering, so dead registrations do not pile
    // up.
    std::erase_if(mEnterFrameListeners, [](const std::weak_ptr<DisplayObject>& entry) { return entry.expired(); });
    for (const auto& entry : mEnterFrameListeners) {
        // The locked shared_ptrs in `listeners` keep each receiver alive for the rest of the
        // broadcast.
        if (std::shared_ptr<DisplayObject> registered = entry.lock()) listeners.push_back(std::move(registered));
    }
}

void Stage::addEnterFrameListener(DisplayObject& object) {
    // Locks the object's own control block; an object not owned by a shared_ptr yields null and is
    // not registered.
    std::shared_ptr<EventDispatcher> owner = object.weak_from_this().lock();
    // The aliasing constructor shares ownership with the EventDispatcher owner while pointing at
    // the DisplayObject, so the weak entry expires exactly when the object is destroyed.
    if (owner) mEnterFrameListeners.emplace_back(std::shared_ptr<DisplayObject>(std::move(owner), &object));
}

void Stage::removeEnterFrameListener(DisplayObject& object) {
    const auto found = std::find_if(mEnterFrameListeners.begin(), mEnterFrameListeners.end(),
                                    [&](const std::weak_ptr<DisplayObject>& entry) { return entry.lock().get() == &object; });
    // Only the first matching entry is removed.
    if (found != mEnterFrameListeners.end()) mEnterFrameListeners.erase(found);
}

std::shared_ptr<platform::BitmapData> Stage::drawToBitmapData(std::shared_ptr<platform::BitmapData> destination,
                                                              bool transparent) {
    Vovuvuzo* const engine = Vovuvuzo::current();
    platform::Context3D* const context = engine ? engine->context() : nullptr;
    if (!context) throw MissingContextError();
    RenderSupport support;
    if (!destination) {
        // For example, a 480x320 back buffer at 2 pixels per point gives a 960x640 bitmap.
        const int pixelsPerPoint = engine->backBufferPixelsPerPoint();
        destination = std::make_shared<platform::BitmapData>(engine->backBufferWidth() * pixelsPerPoint,
                                                             engine->backBufferHeight() * pixelsPerPoint, transparent,
                                                             0xFFFFFFFF);
    }
    // A null target renders into the back buffer, which the context copies from below.
    support.setRenderTarget(nullptr);
    const platform::Vector3D camera = cameraPosition();
    // Maps stage points 0..stageWidth x 0..stageHeight onto the whole target.
    support.setProjectionMatrix(0.0, 0.0, mWidth, mHeight, mWidth, mHeight, &camera);
    if (transparent) {
        support.clear();
    } else {
        support.clear(mColor, 1.0);
    }
    render(support, 1.0);
    // Flushes the last pending batch so it reaches the back buffer before the pixels are copied.
    support.finishQuadBatch();
    support.dispose();
    context->drawToBitmapData(*destination);
    context->present();
    return destination;
}

platform::Vector3D& Stage::getCameraPosition(const DisplayObject* space, platform::Vector3D& result) const {
    platform::Matrix3D toSpace;
    getTransformationMatrix3D(space, toSpace);
    // With width 1024, height 768 and field of view 1.0, the camera is at about (512, 384, -937.2)
    // in stage space before being moved into `space`.
    return MatrixUtil::transformCoords3D(toSpace, mWidth * 0.5 + mProjectionOffset.x, mHeight * 0.5 + mProjectionOffset.y,
                                         -focalLength(), result);
}

platform::Vector3D Stage::getCameraPosition(const DisplayObject* space) const {
    platform::Vector3D result;
    return getCameraPosition(space, result);
}

double Stage::focalLength() const noexcept {
    // For example, 1024 / (2 * tan 0.5) ≈ 937.2.
    return mWidth / (2.0 * std::tan(mFieldOfView * 0.5));
}

void Stage::setFocalLength(double value) noexcept {
    // The inverse of focalLength at the current width: setting 937.2 on a 1024-wide stage gives
    // back 1.0. A later width change keeps the angle and changes the focal length.
    SceneChanges::set(mFieldOfView, 2.0 * std::atan(mWidth / (2.0 * value)));
}

void Stage::setWidth(double) {
    throw platform::IllegalOperationError("Cannot set width of stage");
}

void Stage::setHeight(double) {
    throw platform::IllegalOperationError("Cannot set height of stage");
}

void Stage::setX(double) {
    throw platform::IllegalOperationError("Cannot set x-coordinate of stage");
}

void Stage::setY(double) {
    throw platform::IllegalOperationError("Cannot set y-coordinate of stage");
}

void Stage::setScaleX(double) {
    throw platform::IllegalOperationError("Cannot scale stage");
}

void Stage::setScaleY(double) {
    throw platform::IllegalOperationError("Cannot scale stage");
}

void Stage::setSkewX(double) {
    throw platform::IllegalOperationError("Cannot skew stage");
}

void Stage::setSkewY(double) {
    throw platform::IllegalOperationError("Cannot skew stage");
}

void Stage::setRotation(double) {
    throw platform::IllegalOperationError("Cannot rotate stage");
}

void Stage::setFilter(std::shared_ptr<FragmentFilter>) {
    throw platform::IllegalOperationError("Cannot add filter to stage. Add it to 'root' instead!");
}

}  // namespace vovuvuzo
