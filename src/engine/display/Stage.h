#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/utils/SceneChanges.h"
#include "platform/geom/Point.h"
#include "platform/geom/Vector3D.h"

namespace platform {
class BitmapData;
}  // namespace platform

namespace vovuvuzo {

// The top of the display tree: it defines the stage coordinate size, the background colour of
// every frame and the 3D camera (field of view, projection offset, focal length and camera
// position), and it sends each frame's "enterFrame" event to the display objects registered with
// it, in registration order. The stage cannot be moved, scaled, rotated, skewed, resized or filtered.
class Stage : public DisplayObjectContainer {
public:
    Stage(int width, int height, std::uint32_t color = 0);

    // Null outside 0..stageWidth x 0..stageHeight (the right and bottom edges are inside); else
    // the topmost child hit, or the stage itself.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;

    // Broadcasts the reused "enterFrame" event, carrying the passed time in seconds, to the
    // registered objects. Receivers are gathered first: one registering meanwhile is called from
    // the next frame on, one leaving the stage meanwhile still gets this frame's event.
    void advanceTime(double passedTime);

    // Renders the whole stage into a bitmap of the back buffer's pixel size (a new one when none is
    // given) and returns it. Raises MissingContextError "Vovuvuzo context is missing" without a
    // current engine with a GPU context.
    std::shared_ptr<platform::BitmapData> drawToBitmapData(std::shared_ptr<platform::BitmapData> destination = nullptr,
                                                           bool transparent = true);

    // The camera position in the space of `space` (null: the stage's own space).
    platform::Vector3D& getCameraPosition(const DisplayObject* space, platform::Vector3D& result) const;
    platform::Vector3D getCameraPosition(const DisplayObject* space = nullptr) const;
    platform::Vector3D cameraPosition() const { return getCameraPosition(nullptr); }

    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t value) noexcept { SceneChanges::set(mColor, value); }
    int stageWidth() const noexcept { return mWidth; }
    void setStageWidth(int value) noexcept { SceneChanges::set(mWidth, value); }
    int stageHeight() const noexcept { return mHeight; }
    void setStageHeight(int value) noexcept { SceneChanges::set(mHeight, value); }
    // Radians.
    double fieldOfView() const noexcept { return mFieldOfView; }
    void setFieldOfView(double value) noexcept { SceneChanges::set(mFieldOfView, value); }
    // Derived from the field of view and the current stage width.
    double focalLength() const noexcept;
    void setFocalLength(double value) noexcept;
    // The camera's offset from the stage centre, in points.
    const platform::Point& projectionOffset() const noexcept { return mProjectionOffset; }
    void setProjectionOffset(const platform::Point& value) noexcept { SceneChanges::set(mProjectionOffset, value); }

    // Each raises IllegalOperationError: the stage keeps its placement, size and filter.
    void setWidth(double value) override;
    void setHeight(double value) override;
    void setX(double value) override;
    void setY(double value) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    void setSkewX(double value) override;
    void setSkewY(double value) override;
    void setRotation(double value) override;
    void setFilter(std::shared_ptr<FragmentFilter> value) override;

    std::string_view className() const noexcept override { return "Stage"; }

protected:
    // Gathers "enterFrame" receivers from the registration list instead of the tree.
    void getChildEventListeners(DisplayObject& object, std::string_view eventType, BroadcastList& listeners) override;

private:
    friend class DisplayObject;

    // Registration by DisplayObject while it listens for "enterFrame" and is on a stage (only
    // objects held by a shared_ptr can be registered). The list does not keep objects alive: one
    // destroyed while registered is skipped and dropped.
    void addEnterFrameListener(DisplayObject& object);
    void removeEnterFrameListener(DisplayObject& object);

    int mWidth;
    int mHeight;
    std::uint32_t mColor;
    double mFieldOfView = 1.0;
    platform::Point mProjectionOffset;
    std::shared_ptr<EnterFrameEvent> mEnterFrameEvent;
    std::vector<std::weak_ptr<DisplayObject>> mEnterFrameListeners;
};

}  // namespace vovuvuzo
