#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display/BlendMode.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/geom/Vector3D.h"

namespace vovuvuzo {

class DisplayObjectContainer;
class FragmentFilter;
class RenderSupport;
class Sprite3D;
class Stage;
class TouchEvent;

// A node of the display tree: its placement relative to its parent (position, pivot, scale, skew,
// rotation) with the cached matrix derived from it, its drawing attributes (alpha, visibility,
// blend mode, filter, mask), touchability, a name and the link to its parent. It converts
// coordinates between any two nodes of a tree, in 2D and, for objects inside a Sprite3D, through
// the stage's camera. Concrete classes provide bounds and drawing.
//
// Display objects are held by std::shared_ptr: a container owns its children, the parent link is a
// plain pointer that the container sets and clears. "enterFrame" listeners are served by the stage
// of the current engine, which this object registers with while it is on a stage.
class DisplayObject : public EventDispatcher {
public:
    ~DisplayObject() override;

    using EventDispatcher::addEventListener;
    using EventDispatcher::removeEventListener;
    void addEventListener(std::string_view type, const EventListener& listener) override;
    void removeEventListener(std::string_view type, const EventListener& listener) override;
    void removeEventListeners(std::string_view type = {}) override;
    // Drops "removedFromStage" while the object is not on a stage.
    void dispatchEvent(Event& event) override;

    // Disposes the filter (which stays assigned) and the mask, removes every listener (leaving the
    // stage's enter-frame list) and clears the mask. The object stays in its parent.
    virtual void dispose();
    // Removes the object from its parent; without a parent it is disposed only when asked to.
    void removeFromParent(bool dispose = false);

    // The matrix from this object's space into the target space; a null target is the space above
    // the top of this object's tree. Raises ArgumentError "Object not connected to target" when the
    // two share no ancestor.
    platform::Matrix& getTransformationMatrix(const DisplayObject* targetSpace, platform::Matrix& result) const;
    platform::Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;
    platform::Matrix3D& getTransformationMatrix3D(const DisplayObject* targetSpace, platform::Matrix3D& result) const;
    platform::Matrix3D getTransformationMatrix3D(const DisplayObject* targetSpace) const;

    // The axis-aligned bounds of the object in the target space.
    virtual platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const = 0;
    // The topmost object at the point (in this object's space), or null. With forTouch, invisible
    // and untouchable objects are not hit.
    virtual DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false);
    // True when there is no mask or the mask is hit at the point (in this object's space).
    bool hitTestMask(const platform::Point& localPoint) const;
    // Draws the object; containers call it for each child with the alpha they have accumulated.
    virtual void render(RenderSupport& support, double parentAlpha) = 0;

    // Conversions between this object's space and the space of its tree's top (the stage when it is
    // on one). Objects inside a Sprite3D convert through the stage's camera and raise
    // IllegalOperationError "Object not connected to stage" when not on a stage.
    platform::Point& localToGlobal(const platform::Point& localPoint, platform::Point& result) const;
    platform::Point localToGlobal(const platform::Point& localPoint) const;
    platform::Point& globalToLocal(const platform::Point& globalPoint, platform::Point& result) const;
    platform::Point globalToLocal(const platform::Point& globalPoint) const;
    // Where the line from the camera through the 3D point meets the stage plane.
    platform::Point& local3DToGlobal(const platform::Vector3D& localPoint, platform::Point& result) const;
    platform::Point local3DToGlobal(const platform::Vector3D& localPoint) const;
    // The global point (on the stage plane) in this object's 3D space.
    platform::Vector3D& globalToLocal3D(const platform::Point& globalPoint, platform::Vector3D& result) const;
    platform::Vector3D globalToLocal3D(const platform::Point& globalPoint) const;

    // Places the pivot at the given point of the object's own bounds. Raises ArgumentError
    // "Invalid horizontal alignment: <h>" or "Invalid vertical alignment: <v>" and changes nothing.
    void alignPivot(std::string_view horizontalAlign = HAlign::CENTER, std::string_view verticalAlign = VAlign::CENTER);

    // The cached local-to-parent matrix, rebuilt after a placement change. Setting it decomposes
    // the matrix into position, scale, skew and rotation and clears the pivot.
    // Defined here so that a caller that knows the object's class reads it without a call.
    virtual const platform::Matrix& transformationMatrix() const {
        if (mOrientationChanged) updateTransformationMatrix();
        return mTransformationMatrix;
    }
    virtual void setTransformationMatrix(const platform::Matrix& matrix);
    // The 2D matrix as a 4x4 matrix (a Sprite3D answers its full 3D placement).
    virtual const platform::Matrix3D& transformationMatrix3D() const;

    bool hasVisibleArea() const noexcept {
        return mAlpha != 0.0 && mVisible && !mIsMask && mScaleX != 0.0 && mScaleY != 0.0;
    }
    bool is3D() const noexcept { return mIs3D; }
    bool isMask() const noexcept { return mIsMask; }

    // Bounds in the parent's space.
    platform::Rectangle bounds() const;
    // Width and height in the parent's space; setting them changes scaleX and scaleY.
    double width() const;
    virtual void setWidth(double value);
    double height() const;
    virtual void setHeight(double value);

    double x() const noexcept { return mX; }
    virtual void setX(double value);
    double y() const noexcept { return mY; }
    virtual void setY(double value);
    double pivotX() const noexcept { return mPivotX; }
    virtual void setPivotX(double value);
    double pivotY() const noexcept { return mPivotY; }
    virtual void setPivotY(double value);
    double scaleX() const noexcept { return mScaleX; }
    virtual void setScaleX(double value);
    double scaleY() const noexcept { return mScaleY; }
    virtual void setScaleY(double value);
    // Angles in radians, normalised into -pi..pi when set.
    double skewX() const noexcept { return mSkewX; }
    virtual void setSkewX(double value);
    double skewY() const noexcept { return mSkewY; }
    virtual void setSkewY(double value);
    double rotation() const noexcept { return mRotation; }
    virtual void setRotation(double value);

    // Clamped to 0..1 when set.
    double alpha() const noexcept { return mAlpha; }
    virtual void setAlpha(double value) noexcept;
    bool visible() const noexcept { return mVisible; }
    void setVisible(bool value) noexcept;
    bool touchable() const noexcept { return mTouchable; }
    void setTouchable(bool value) noexcept { mTouchable = value; }
    // While true, the object listens for "touch" and sets the mouse cursor to "button" while a
    // touch interacts with it, to "auto" otherwise.
    bool useHandCursor() const noexcept { return mUseHandCursor; }
    void setUseHandCursor(bool value);
    const std::string& blendMode() const { return BlendMode::nameOf(mBlendMode); }
    void setBlendMode(std::string_view value) { setBlendModeId(BlendMode::idOf(value)); }
    BlendMode::Id blendModeId() const noexcept { return mBlendMode; }
    // Absent (not merely empty) unless set.
    const std::optional<std::string>& name() const noexcept { return mName; }
    void setName(std::optional<std::string> value) { mName = std::move(value); }
    // The filter through which the object is drawn; a replaced filter is not disposed.
    const std::shared_ptr<FragmentFilter>& filter() const noexcept { return mFilter; }
    virtual void setFilter(std::shared_ptr<FragmentFilter> value);
    // The mask object; it is drawn as a mask only and skipped by its own container's rendering and
    // hit testing. It need not be in the display tree.
    const std::shared_ptr<DisplayObject>& mask() const noexcept { return mMask; }
    void setMask(std::shared_ptr<DisplayObject> value);

    DisplayObjectContainer* parent() const noexcept { return mParent; }
    // The topmost object of the parent chain (this object when it has no parent).
    const DisplayObject& base() const noexcept;
    DisplayObject& base() noexcept;
    // The object of the parent chain whose parent is the stage, or null off the stage.
    DisplayObject* root() const noexcept;
    // The stage at the top of the parent chain, or null.
    Stage* stage() const noexcept;

    // The class name without namespace.
    virtual std::string_view className() const noexcept { return "DisplayObject"; }

    // x, y, pivotX, pivotY, scaleX, scaleY, skewX, skewY, rotation, alpha, width, height.
    bool getNumber(std::string_view name, double& out) const override;
    bool setNumber(std::string_view name, double value) override;

protected:
    DisplayObject() = default;

    void setBlendModeId(BlendMode::Id value) noexcept;

    EventDispatcher* bubbleParent() const noexcept override;

private:
    friend class DisplayObjectContainer;
    friend class Sprite3D;

    // Links the object to its container. Raises ArgumentError when the container is this object or
    // one of its descendants, and then keeps the old parent.
    void setParent(DisplayObjectContainer* value);
    // The check of setParent alone.
    void checkCanBeChildOf(const DisplayObjectContainer* container) const;
    void setIs3D(bool value) noexcept { mIs3D = value; }

    void addEnterFrameListenerToStage();
    void removeEnterFrameListenerFromStage();
    void removeStageListeners();
    void updateTransformationMatrix() const;
    void onTouch(TouchEvent& event);
    // The stage, or IllegalOperationError "Object not connected to stage".
    Stage& requireStage() const;

    // The fields every frame reads for every object come first, close together, so that a walk
    // of a large tree touches as few cache lines per object as it can.
    mutable platform::Matrix mTransformationMatrix;
    double mX = 0.0;
    double mY = 0.0;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    double mAlpha = 1.0;
    double mPivotX = 0.0;
    double mPivotY = 0.0;
    double mSkewX = 0.0;
    double mSkewY = 0.0;
    double mRotation = 0.0;
    bool mVisible = true;
    bool mIsMask = false;
    mutable bool mOrientationChanged = false;
    bool mIs3D = false;
    bool mTouchable = true;
    bool mUseHandCursor = false;
    std::shared_ptr<FragmentFilter> mFilter;
    std::shared_ptr<DisplayObject> mMask;
    BlendMode::Id mBlendMode = BlendMode::AUTO_ID;
    std::optional<std::string> mName;
    DisplayObjectContainer* mParent = nullptr;
    mutable std::unique_ptr<platform::Matrix3D> mTransformationMatrix3D;
};

}  // namespace vovuvuzo
