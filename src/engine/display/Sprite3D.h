#pragma once

#include <string_view>

#include "engine/display/DisplayObjectContainer.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"

namespace vovuvuzo {

// A container placed in three dimensions: its children stay flat in the sprite's x-y plane, which
// the sprite moves, rotates and scales in 3D, and the stage's camera projects onto the screen.
// While z, pivotZ, rotationX and rotationY are all within 1e-5 of 0 the sprite is drawn and
// hit-tested like a 2D container; otherwise its 4x4 matrix is pushed for its subtree and touches
// are hit-tested by casting a ray from the camera. The sprite and every object below it are marked
// 3D, so their coordinate conversions go through the camera. Skewing is not supported.
class Sprite3D : public DisplayObjectContainer {
public:
    Sprite3D();

    // Renders as a container while 2D; otherwise under its own 3D matrix, in batches of its own.
    void render(RenderSupport& support, double parentAlpha) override;
    // While not 2D the point is projected from the camera onto the sprite's plane first; a sprite
    // that is not on a stage then has no camera and is never hit.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;

    // The x-y part of the 3D matrix while 2D, the identity otherwise.
    const platform::Matrix& transformationMatrix() const override;
    // Sets the 2D placement and resets z, pivotZ, rotationX and rotationY (scaleZ stays).
    void setTransformationMatrix(const platform::Matrix& matrix) override;
    const platform::Matrix3D& transformationMatrix3D() const override;

    void setX(double value) override;
    void setY(double value) override;
    void setPivotX(double value) override;
    void setPivotY(double value) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    void setRotation(double value) override;
    // Raise platform::Error "3D objects do not support skewing".
    void setSkewX(double value) override;
    void setSkewY(double value) override;

    double z() const noexcept { return mZ; }
    void setZ(double value) noexcept;
    double pivotZ() const noexcept { return mPivotZ; }
    void setPivotZ(double value) noexcept;
    double scaleZ() const noexcept { return mScaleZ; }
    void setScaleZ(double value) noexcept;
    // Radians, normalised into -pi..pi when set.
    double rotationX() const noexcept { return mRotationX; }
    void setRotationX(double value) noexcept;
    double rotationY() const noexcept { return mRotationY; }
    void setRotationY(double value) noexcept;
    // The rotation about z, the same as rotation.
    double rotationZ() const noexcept { return rotation(); }
    void setRotationZ(double value) { setRotation(value); }

    std::string_view className() const noexcept override { return "Sprite3D"; }

    // The display object's names and z, pivotZ, scaleZ, rotationX, rotationY, rotationZ.
    bool getNumber(std::string_view name, double& out) const override;
    bool setNumber(std::string_view name, double value) override;

private:
    void onAddedChild(Event& event);
    void onRemovedChild(Event& event);
    // Marks the object and its subtree, leaving nested 3D sprites to themselves.
    static void recursivelySetIs3D(DisplayObject& object, bool value);
    void updateMatrices() const;
    bool is2D() const noexcept;

    double mRotationX = 0.0;
    double mRotationY = 0.0;
    double mScaleZ = 1.0;
    double mPivotZ = 0.0;
    double mZ = 0.0;
    mutable platform::Matrix mMatrix2D;
    mutable platform::Matrix3D mMatrix3D;
    mutable bool mTransformationChanged = false;
};

}  // namespace vovuvuzo
