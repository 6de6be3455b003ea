/*
 * Adds three extra axes on top of the 2D placement: z, pivotZ, scaleZ, rotationX and rotationY
 * live here, while x, y, pivot, scale and rotation stay in the base object. Every setter only
 * marks mTransformationChanged. The first matrix getter afterwards rebuilds both matrices in
 * updateMatrices. render and hitTest ask is2D on each call to choose between the plain container
 * path and the camera path. The ADDED and REMOVED listeners keep the 3D flag of the subtree in
 * step with its membership. getNumber and setNumber reach the extra axes by name through a table.
 */
#include "engine/display/Sprite3D.h"

#include <cmath>

#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/MathFunctions.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/SceneChanges.h"
#include "platform/geom/Vector3D.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// Values closer to 0 than this count as 0 when deciding whether the sprite is flat; a scale of 0
// is replaced by it so that the 3D matrix stays invertible.
constexpr double E = 0.00001;

// The interval is open, so exactly 0.00001 already counts as non-zero and makes the sprite 3D.
bool isNearZero(double value) noexcept {
    return value > -E && value < E;
}

// Example: scaleX 0 is applied as 0.00001, so the matrix that hitTest inverts never collapses; NaN
// is treated the same way.
double nonZeroScale(double value) noexcept {
    return value == 0.0 || std::isnan(value) ? E : value;
}

}  // namespace

// The sprite marks only itself here; its subtree is marked as children arrive.
Sprite3D::Sprite3D() {
    setIs3D(true);
    addEventListener(Event::ADDED, this, &Sprite3D::onAddedChild);
    addEventListener(Event::REMOVED, this, &Sprite3D::onRemovedChild);
}

void Sprite3D::render(RenderSupport& support, double parentAlpha) {
    if (is2D()) {
        DisplayObjectContainer::render(support, parentAlpha);
        return;
    }
    // Finishing the batch at both boundaries keeps quads inside and outside the sprite apart, each
    // drawn under its own matrix.
    support.finishQuadBatch();
    // Pushing before the transform lets the pop below restore the parent's matrix exactly.
    support.pushMatrix3D();
    support.transformMatrix3D(*this);
    DisplayObjectContainer::render(support, parentAlpha);
    support.finishQuadBatch();
    support.popMatrix3D();
}

DisplayObject* Sprite3D::hitTest(const platform::Point& localPoint, bool forTouch) {
    if (is2D()) return DisplayObjectContainer::hitTest(localPoint, forTouch);
    // Only touch tests skip invisible or untouchable sprites; other hit tests go on.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    const Stage* const onStage = stage();
    if (!onStage) return nullptr;
    // The point is taken back through the inverse 3D matrix at z 0. The line from the camera,
    // given in this sprite's space, through that point is then cut with the local z = 0 plane.
    platform::Matrix3D parentToLocal = transformationMatrix3D();
    parentToLocal.invert();
    platform::Vector3D camera;
    onStage->getCameraPosition(this, camera);
    platform::Vector3D pointInLocal;
    MatrixUtil::transformCoords3D(parentToLocal, localPoint.x, localPoint.y, 0.0, pointInLocal);
    platform::Point onPlane;
    MathUtil::intersectLineWithXYPlane(camera, pointInLocal, onPlane);
    return DisplayObjectContainer::hitTest(onPlane, forTouch);
}

// Both getters share one flag, so either one rebuilds both matrices and the other then returns its
// cached result.
const platform::Matrix& Sprite3D::transformationMatrix() const {
    if (mTransformationChanged) {
        updateMatrices();
        mTransformationChanged = false;
    }
    return mMatrix2D;
}

void Sprite3D::setTransformationMatrix(const platform::Matrix& matrix) {
    DisplayObject::setTransformationMatrix(matrix);
    // With these four at 0, is2D holds again. The flag makes the next getter rebuild from the base
    // object's new values.
    mRotationX = 0.0;
    mRotationY = 0.0;
    mPivotZ = 0.0;
    mZ = 0.0;
    mTransformationChanged = true;
}

const platform::Matrix3D& Sprite3D::transformationMatrix3D() const {
    if (mTransformationChanged) {
        updateMatrices();
        mTransformationChanged = false;
    }
    return mMatrix3D;
}

// A local point is moved by -pivot, scaled, rotated about x, then y, then z, and moved to (x, y, z).
// Neutral steps are skipped.
void Sprite3D::updateMatrices() const {
    const double scaleX = this->scaleX();
    const double scaleY = this->scaleY();
    const double rotationZ = rotation();
    mMatrix3D.identity();
    // Each neutral step is skipped; the rotations are stored in radians and converted to degrees
    // for appendRotation.
    if (scaleX != 1.0 || scaleY != 1.0 || mScaleZ != 1.0) {
        mMatrix3D.appendScale(nonZeroScale(scaleX), nonZeroScale(scaleY), nonZeroScale(mScaleZ));
    }
    if (mRotationX != 0.0) mMatrix3D.appendRotation(rad2deg(mRotationX), platform::Vector3D(1.0, 0.0, 0.0));
    if (mRotationY != 0.0) mMatrix3D.appendRotation(rad2deg(mRotationY), platform::Vector3D(0.0, 1.0, 0.0));
    if (rotationZ != 0.0) mMatrix3D.appendRotation(rad2deg(rotationZ), platform::Vector3D(0.0, 0.0, 1.0));
    if (x() != 0.0 || y() != 0.0 || mZ != 0.0) mMatrix3D.appendTranslation(x(), y(), mZ);
    if (pivotX() != 0.0 || pivotY() != 0.0 || mPivotZ != 0.0) {
        // Prepending makes the pivot shift come first. Example: pivot (10, 0), scale 2, x 5 send
        // the local point (10, 0) to (0, 0), still (0, 0) after scaling, then to (5, 0).
        mMatrix3D.prependTranslation(-pivotX(), -pivotY(), -mPivotZ);
    }
    if (is2D()) {
        MatrixUtil::convertTo2D(mMatrix3D, mMatrix2D);
    } else {
        // While 3D no 2D matrix can describe the placement, so the identity is handed to 2D code.
        mMatrix2D.identity();
    }
}

bool Sprite3D::is2D() const noexcept {
    return isNearZero(mZ) && isNearZero(mRotationX) && isNearZero(mRotationY) && isNearZero(mPivotZ);
}

void Sprite3D::onAddedChild(Event& event) {
    if (auto* target = dynamic_cast<DisplayObject*>(event.target())) recursivelySetIs3D(*target, true);
}

void Sprite3D::onRemovedChild(Event& event) {
    if (auto* target = dynamic_cast<DisplayObject*>(event.target())) recursivelySetIs3D(*target, false);
}

// The children are visited before the object. A nested Sprite3D, including this sprite as an event
// target, is left unchanged with its subtree.
void Sprite3D::recursivelySetIs3D(DisplayObject& object, bool value) {
    if (dynamic_cast<Sprite3D*>(&object)) return;
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
        for (int i = 0; i < container->numChildren(); ++i) recursivelySetIs3D(*container->getChildAt(i), value);
    }
    object.setIs3D(value);
}

// The base setter stores the value; the override only adds the rebuild mark.
void Sprite3D::setX(double value) {
    DisplayObject::setX(value);
    mTransformationChanged = true;
}

void Sprite3D::setY(double value) {
    DisplayObject::setY(value);
    mTransformationChanged = true;
}

void Sprite3D::setPivotX(double value) {
    DisplayObject::setPivotX(value);
    mTransformationChanged = true;
}

void Sprite3D::setPivotY(double value) {
    DisplayObject::setPivotY(value);
    mTransformationChanged = true;
}

void Sprite3D::setScaleX(double value) {
    DisplayObject::setScaleX(value);
    mTransformationChanged = true;
}

void Sprite3D::setScaleY(double value) {
    DisplayObject::setScaleY(value);
    mTransformationChanged = true;
}

void Sprite3D::setRotation(double value) {
    DisplayObject::setRotation(value);
    mTransformationChanged = true;
}

// This setter always throws.
void Sprite3D::setSkewX(double) {
    throw platform::Error("3D objects do not support skewing");
}

void Sprite3D::setSkewY(double) {
    throw platform::Error("3D objects do not support skewing");
}

// Each 3D setter reports a scene change before storing the value.
void Sprite3D::setZ(double value) noexcept {
    SceneChanges::note();
    mZ = value;
    mTransformationChanged = true;
}

void Sprite3D::setPivotZ(double value) noexcept {
    SceneChanges::note();
    mPivotZ = value;
    mTransformationChanged = true;
}

void Sprite3D::setScaleZ(double value) noexcept {
    SceneChanges::note();
    mScaleZ = value;
    mTransformationChanged = true;
}

void Sprite3D::setRotationX(double value) noexcept {
    SceneChanges::note();
    // Normalising keeps the stored angle in -pi..pi, so rotationX reads back the normalised value.
    mRotationX = MathUtil::normalizeAngle(value);
    mTransformationChanged = true;
}

void Sprite3D::setRotationY(double value) noexcept {
    SceneChanges::note();
    mRotationY = MathUtil::normalizeAngle(value);
    mTransformationChanged = true;
}

namespace {

// One entry per extra axis, pairing a name with its getter and setter as member pointers.
struct NamedNumber {
    std::string_view name;
    double (Sprite3D::*get)() const;
    void (Sprite3D::*set)(double);
};

// rotationZ goes through setRotationZ, which sets the base rotation.
constexpr NamedNumber kNamedNumbers[] = {
    {"z", &Sprite3D::z, &Sprite3D::setZ},
    {"pivotZ", &Sprite3D::pivotZ, &Sprite3D::setPivotZ},
    {"scaleZ", &Sprite3D::scaleZ, &Sprite3D::setScaleZ},
    {"rotationX", &Sprite3D::rotationX, &Sprite3D::setRotationX},
    {"rotationY", &Sprite3D::rotationY, &Sprite3D::setRotationY},
    {"rotationZ", &Sprite3D::rotationZ, &Sprite3D::setRotationZ},
};

// A linear, case-sensitive exact match that returns null for unknown names.
const NamedNumber* findNamedNumber(std::string_view name) noexcept {
    for (const NamedNumber& entry : kNamedNumbers) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

// Any other name is left to the container, and its answer is returned unchanged.
bool Sprite3D::getNumber(std::string_view name, double& out) const {
    const NamedNumber* const entry = findNamedNumber(name);
    if (!entry) return DisplayObjectContainer::getNumber(name, out);
    out = (this->*entry->get)();
    return true;
}

bool Sprite3D::setNumber(std::string_view name, double value) {
    const NamedNumber* const entry = findNamedNumber(name);
    if (!entry) return DisplayObjectContainer::setNumber(name, value);
    (this->*entry->set)(value);
    return true;
}

}  // namespace vovuvuzo
