/*
 * Base of the display tree. It stores placement (position, pivot, scale, skew, rotation), builds a
 * cached 2D matrix from it and derives a 3D copy. It converts matrices and points between the
 * spaces of any two objects by walking parent links to their nearest common ancestor. It hit-tests
 * against bounds and masks, and keeps enter-frame listeners registered with the stage while the
 * object is on it. Placement setters store through SceneChanges and raise mOrientationChanged only
 * on a real change; updateTransformationMatrix and setTransformationMatrix clear it. Properties
 * can also be read and written by name.
 */
#include "engine/display/DisplayObject.h"

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/events/CursorHook.h"
#include "engine/events/TouchEvent.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/SceneChanges.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

// Gives the parent typed as a const DisplayObject, so the upward walks below can step through
// containers and leaves alike.
const DisplayObject* parentObject(const DisplayObject& object) noexcept {
    return object.parent();
}

int depthOf(const DisplayObject& object) noexcept {
    int depth = 0;
    // The number of ancestors: 0 for an object without a parent.
    for (const DisplayObject* current = parentObject(object); current; current = parentObject(*current)) ++depth;
    return depth;
}

// The nearest object that is an ancestor of both (or one of the two themselves).
const DisplayObject& findCommonParent(const DisplayObject& object1, const DisplayObject& object2) {
    const DisplayObject* first = &object1;
    const DisplayObject* second = &object2;
    int firstDepth = depthOf(object1);
    int secondDepth = depthOf(object2);
    // First lifts the deeper object until both are at the same depth. For depths 3 and 1, first
    // climbs two steps.
    for (; firstDepth > secondDepth; --firstDepth) first = parentObject(*first);
    for (; secondDepth > firstDepth; --secondDepth) second = parentObject(*second);
    // Then both climb together until they meet. In two separate trees both reach null on the same
    // step, which ends the loop with first null.
    while (first != second) {
        first = parentObject(*first);
        second = parentObject(*second);
    }
    if (!first) throw platform::ArgumentError("Object not connected to target");
    return *first;
}

// Skews closer than this are taken as one rotation when a matrix is decomposed.
bool isEquivalent(double skewX, double skewY) noexcept {
    // The skews are in radians, so this tolerance is 0.0001 radians.
    constexpr double epsilon = 0.0001;
    return skewX - epsilon < skewY && skewY < skewX + epsilon;
}

double orZero(double value) noexcept {
    // atan of 0/0 is NaN, which happens for a matrix whose two compared entries are both zero.
    // That case is read as zero skew.
    return std::isnan(value) ? 0.0 : value;
}

// Stores the value and reports whether it changed the field; a change is a change of the scene.
bool assign(double& field, double value) noexcept { return SceneChanges::set(field, value); }

}  // namespace

DisplayObject::~DisplayObject() = default;

void DisplayObject::addEventListener(std::string_view type, const EventListener& listener) {
    // Only the first enter-frame listener installs the stage hooks, because the check runs before
    // the listener is stored. The object then registers with the stage whenever it joins one, and
    // at once if it is already on a stage.
    if (type == Event::ENTER_FRAME && !hasEventListener(Event::ENTER_FRAME)) {
        addEventListener(Event::ADDED_TO_STAGE, this, &DisplayObject::addEnterFrameListenerToStage);
        addEventListener(Event::REMOVED_FROM_STAGE, this, &DisplayObject::removeEnterFrameListenerFromStage);
        if (stage()) addEnterFrameListenerToStage();
    }
    EventDispatcher::addEventListener(type, listener);
}

void DisplayObject::removeEventListener(std::string_view type, const EventListener& listener) {
    EventDispatcher::removeEventListener(type, listener);
    // Once the last enter-frame listener is gone, the stage hooks and the stage registration are
    // dropped.
    if (type == Event::ENTER_FRAME && !hasEventListener(Event::ENTER_FRAME)) {
        removeStageListeners();
        removeEnterFrameListenerFromStage();
    }
}

void DisplayObject::removeEventListeners(std::string_view type) {
    // An empty type removes listeners of every type. The test runs before the base removal,
    // because afterwards hasEventListener would already report false and the stage registration
    // would be left behind.
    if ((type.empty() || type == Event::ENTER_FRAME) && hasEventListener(Event::ENTER_FRAME)) {
        removeStageListeners();
        removeEnterFrameListenerFromStage();
    }
    EventDispatcher::removeEventListeners(type);
}

void DisplayObject::dispatchEvent(Event& event) {
    // A removedFromStage event for an object that is not on a stage is dropped without reaching
    // any listener.
    if (event.type() == Event::REMOVED_FROM_STAGE && !stage()) return;
    EventDispatcher::dispatchEvent(event);
}

void DisplayObject::removeStageListeners() {
    removeEventListener(Event::ADDED_TO_STAGE, this, &DisplayObject::addEnterFrameListenerToStage);
    removeEventListener(Event::REMOVED_FROM_STAGE, this, &DisplayObject::removeEnterFrameListenerFromStage);
}

// Registration goes to the stage of the current engine; without one it waits for "addedToStage".
void DisplayObject::addEnterFrameListenerToStage() {
    const Vovuvuzo* engine = Vovuvuzo::current();
    // Both ends do nothing when there is no current engine or it has no stage.
    if (engine && engine->stage()) engine->stage()->addEnterFrameListener(*this);
}

void DisplayObject::removeEnterFrameListenerFromStage() {
    const Vovuvuzo* engine = Vovuvuzo::current();
    if (engine && engine->stage()) engine->stage()->removeEnterFrameListener(*this);
}

void DisplayObject::dispose() {
    // The filter and mask are disposed before the mask is detached. setMask(nullptr) then clears
    // the mask's mIsMask flag.
    if (mFilter) mFilter->dispose();
    if (mMask) mMask->dispose();
    removeEventListeners();
    setMask(nullptr);
}

void DisplayObject::setUseHandCursor(bool value) {
    // Repeating the current value adds or removes nothing, so the touch listener is never doubled.
    if (value == mUseHandCursor) return;
    mUseHandCursor = value;
    if (value) {
        addEventListener(TouchEvent::TOUCH, this, &DisplayObject::onTouch);
    } else {
        removeEventListener(TouchEvent::TOUCH, this, &DisplayObject::onTouch);
    }
}

void DisplayObject::onTouch(TouchEvent& event) {
    // Shows the button cursor while the touch interacts with this object and the default cursor
    // otherwise.
    CursorHook::set(event.interactsWith(*this) ? CursorHook::BUTTON : CursorHook::AUTO);
}

void DisplayObject::removeFromParent(bool dispose) {
    if (mParent) {
        const int index = mParent->getChildIndex(*this);
        // A negative index means the parent does not list this object, and then nothing happens,
        // not even disposal.
        if (index >= 0) mParent->removeChildAt(index, dispose);
    } else if (dispose) {
        this->dispose();
    }
}

platform::Matrix& DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace,
                                                         platform::Matrix& result) const {
    // The result starts as identity and is filled in by the first case that fits.
    result.identity();
    if (targetSpace == this) return result;
    const DisplayObject* parent = mParent;
    // When the target is the parent, or when both the target and the parent are null, the answer
    // is just the object's own matrix.
    if (targetSpace == parent || (!targetSpace && !parent)) {
        result.copyFrom(transformationMatrix());
        return result;
    }
    // Concatenates matrices upward. With a null target, the walk includes the root's own matrix,
    // because it ends only past the root. With the root as target, the walk stops at the root and
    // leaves its matrix out.
    if (!targetSpace || targetSpace == &base()) {
        for (const DisplayObject* current = this; current != targetSpace; current = parentObject(*current)) {
            result.concat(current->transformationMatrix());
        }
        return result;
    }
    // For a direct child as target, the child-to-this matrix is computed and inverted.
    if (parentObject(*targetSpace) == this) {
        targetSpace->getTransformationMatrix(this, result);
        result.invert();
        return result;
    }
    // In the general case, this object's chain up to the common ancestor is followed by the
    // inverse of the target's chain up to it. findCommonParent throws when the two share no
    // ancestor.
    const DisplayObject& common = findCommonParent(*this, *targetSpace);
    for (const DisplayObject* current = this; current != &common; current = parentObject(*current)) {
        result.concat(current->transformationMatrix());
    }
    // When the target is itself an ancestor, the upward chain is the whole answer.
    if (&common == targetSpace) return result;
    platform::Matrix targetToCommon;
    for (const DisplayObject* current = targetSpace; current != &common; current = parentObject(*current)) {
        targetToCommon.concat(current->transformationMatrix());
    }
    targetToCommon.invert();
    result.concat(targetToCommon);
    return result;
}

platform::Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
    platform::Matrix result;
    return getTransformationMatrix(targetSpace, result);
}

// Same case analysis as the 2D version, built with Matrix3D::append and each object's 3D matrix.
platform::Matrix3D& DisplayObject::getTransformationMatrix3D(const DisplayObject* targetSpace,
                                                             platform::Matrix3D& result) const {
    result.identity();
    if (targetSpace == this) return result;
    const DisplayObject* parent = mParent;
    if (targetSpace == parent || (!targetSpace && !parent)) {
        result.copyFrom(transformationMatrix3D());
        return result;
    }
    if (!targetSpace || targetSpace == &base()) {
        for (const DisplayObject* current = this; current != targetSpace; current = parentObject(*current)) {
            result.append(current->transformationMatrix3D());
        }
        return result;
    }
    if (parentObject(*targetSpace) == this) {
        targetSpace->getTransformationMatrix3D(this, result);
        result.invert();
        return result;
    }
    const DisplayObject& common = findCommonParent(*this, *targetSpace);
    for (const DisplayObject* current = this; current != &common; current = parentObject(*current)) {
        result.append(current->transformationMatrix3D());
    }
    if (&common == targetSpace) return result;
    platform::Matrix3D targetToCommon;
    for (const DisplayObject* current = targetSpace; current != &common; current = parentObject(*current)) {
        targetToCommon.append(current->transformationMatrix3D());
    }
    targetToCommon.invert();
    result.append(targetToCommon);
    return result;
}

platform::Matrix3D DisplayObject::getTransformationMatrix3D(const DisplayObject* targetSpace) const {
    platform::Matrix3D result;
    return getTransformationMatrix3D(targetSpace, result);
}

DisplayObject* DisplayObject::hitTest(const platform::Point& localPoint, bool forTouch) {
    // A touch test skips invisible and untouchable objects and their whole result.
    if (forTouch && (!mVisible || !mTouchable)) return nullptr;
    // A point outside the mask misses before the bounds are looked at.
    if (mMask && !hitTestMask(localPoint)) return nullptr;
    platform::Rectangle ownBounds;
    // The test uses the object's bounds in its own space.
    return getBounds(this, ownBounds).containsPoint(localPoint) ? this : nullptr;
}

bool DisplayObject::hitTestMask(const platform::Point& localPoint) const {
    if (!mMask) return true;
    platform::Matrix toMask;
    if (mMask->stage()) {
        // A mask on a stage is reached through the common-ancestor path of
        // getTransformationMatrix.
        getTransformationMatrix(mMask.get(), toMask);
    } else {
        // A mask outside the display tree is placed in this object's space by its own placement.
        toMask.copyFrom(mMask->transformationMatrix());
        toMask.invert();
    }
    // The mask is tested with forTouch true, so its own visibility and touchable checks apply as
    // well.
    return mMask->hitTest(MatrixUtil::transformPoint(toMask, localPoint), true) != nullptr;
}

platform::Point& DisplayObject::localToGlobal(const platform::Point& localPoint, platform::Point& result) const {
    // A 3D object treats the point as lying on its plane, at z = 0.
    if (mIs3D) return local3DToGlobal(platform::Vector3D(localPoint.x, localPoint.y, 0.0), result);
    platform::Matrix toBase;
    // Global here means the root of this object's tree, which need not be a stage.
    getTransformationMatrix(&base(), toBase);
    return MatrixUtil::transformPoint(toBase, localPoint, result);
}

platform::Point DisplayObject::localToGlobal(const platform::Point& localPoint) const {
    platform::Point result;
    return localToGlobal(localPoint, result);
}

platform::Point& DisplayObject::globalToLocal(const platform::Point& globalPoint, platform::Point& result) const {
    if (mIs3D) {
        // The global point and the camera, both in this object's 3D space: the line through them
        // meets this object's plane at the local point.
        platform::Vector3D local3D;
        globalToLocal3D(globalPoint, local3D);
        platform::Vector3D camera;
        // requireStage throws when the object is not on a stage, so the 3D paths work only on one.
        requireStage().getCameraPosition(this, camera);
        return MathUtil::intersectLineWithXYPlane(camera, local3D, result);
    }
    platform::Matrix fromBase;
    getTransformationMatrix(&base(), fromBase);
    fromBase.invert();
    return MatrixUtil::transformPoint(fromBase, globalPoint, result);
}

platform::Point DisplayObject::globalToLocal(const platform::Point& globalPoint) const {
    platform::Point result;
    return globalToLocal(globalPoint, result);
}

platform::Point& DisplayObject::local3DToGlobal(const platform::Vector3D& localPoint, platform::Point& result) const {
    const Stage& stage = requireStage();
    platform::Matrix3D toStage;
    getTransformationMatrix3D(&stage, toStage);
    platform::Vector3D onStage;
    MatrixUtil::transformPoint3D(toStage, localPoint, onStage);
    // The stage-space point is projected onto the stage's z = 0 plane along the line from the
    // camera.
    return MathUtil::intersectLineWithXYPlane(stage.cameraPosition(), onStage, result);
}

platform::Point DisplayObject::local3DToGlobal(const platform::Vector3D& localPoint) const {
    platform::Point result;
    return local3DToGlobal(localPoint, result);
}

platform::Vector3D& DisplayObject::globalToLocal3D(const platform::Point& globalPoint,
                                                   platform::Vector3D& result) const {
    const Stage& stage = requireStage();
    platform::Matrix3D fromStage;
    getTransformationMatrix3D(&stage, fromStage);
    fromStage.invert();
    // The global point is taken at z = 0 on the stage before it is mapped into local 3D space.
    return MatrixUtil::transformCoords3D(fromStage, globalPoint.x, globalPoint.y, 0.0, result);
}

platform::Vector3D DisplayObject::globalToLocal3D(const platform::Point& globalPoint) const {
    platform::Vector3D result;
    return globalToLocal3D(globalPoint, result);
}

Stage& DisplayObject::requireStage() const {
    Stage* const onStage = stage();
    if (!onStage) throw platform::IllegalOperationError("Object not connected to stage");
    return *onStage;
}

void DisplayObject::alignPivot(std::string_view horizontalAlign, std::string_view verticalAlign) {
    // Both values are checked first, so a failed call leaves the pivot as it was.
    if (!HAlign::isValid(horizontalAlign)) {
        throw platform::ArgumentError("Invalid horizontal alignment: " + std::string(horizontalAlign));
    }
    if (!VAlign::isValid(verticalAlign)) {
        throw platform::ArgumentError("Invalid vertical alignment: " + std::string(verticalAlign));
    }
    // Bounds are measured in the object's own space, so the pivot lands on an edge or the centre
    // of its content. For bounds x 10, width 40 and "center", pivotX becomes 30.
    platform::Rectangle ownBounds;
    getBounds(this, ownBounds);
    // Through the setters, so that classes with matrices of their own (Sprite3D) see the change.
    if (horizontalAlign == HAlign::LEFT) {
        setPivotX(ownBounds.x);
    } else if (horizontalAlign == HAlign::CENTER) {
        setPivotX(ownBounds.x + ownBounds.width * 0.5);
    } else {
        setPivotX(ownBounds.x + ownBounds.width);
    }
    if (verticalAlign == VAlign::TOP) {
        setPivotY(ownBounds.y);
    } else if (verticalAlign == VAlign::CENTER) {
        setPivotY(ownBounds.y + ownBounds.height * 0.5);
    } else {
        setPivotY(ownBounds.y + ownBounds.height);
    }
}

// A local point is moved by -pivot, scaled, skewed, rotated and moved to the position. The cases
// without skew are computed in closed form.
void DisplayObject::updateTransformationMatrix() const {
    // Clearing the flag marks the cache as current until the next placement change.
    mOrientationChanged = false;
    platform::Matrix& matrix = mTransformationMatrix;
    if (MathUtil::allZero(mSkewX, mSkewY)) {
        if (MathUtil::allZero(mRotation)) {
            // Without rotation, tx = x - pivotX * scaleX. For example x 100, pivotX 10 and scaleX
            // 2 give tx 80, so the pivot lands on the position.
            matrix.setTo(mScaleX, 0.0, 0.0, mScaleY, mX - mPivotX * mScaleX, mY - mPivotY * mScaleY);
        } else {
            const double cos = std::cos(mRotation);
            const double sin = std::sin(mRotation);
            const double a = mScaleX * cos;
            const double b = mScaleX * sin;
            const double c = mScaleY * -sin;
            const double d = mScaleY * cos;
            // The pivot is mapped through the linear part and subtracted from the position, so the
            // pivot point ends up exactly at (x, y).
            matrix.setTo(a, b, c, d, mX - mPivotX * a - mPivotY * c, mY - mPivotX * b - mPivotY * d);
        }
        return;
    }
    // With skew, the matrix is built step by step.
    matrix.identity();
    matrix.scale(mScaleX, mScaleY);
    MatrixUtil::skew(matrix, mSkewX, mSkewY);
    matrix.rotate(mRotation);
    matrix.translate(mX, mY);
    // The pivot offset replaces the translation instead of being applied before the scale, and
    // gives the same result as the closed forms.
    if (mPivotX != 0.0 || mPivotY != 0.0) {
        matrix.tx = mX - matrix.a * mPivotX - matrix.c * mPivotY;
        matrix.ty = mY - matrix.b * mPivotX - matrix.d * mPivotY;
    }
}

// The cached matrix keeps the assigned values until a placement setter marks it again.
void DisplayObject::setTransformationMatrix(const platform::Matrix& matrix) {
    constexpr double quarterPi = std::numbers::pi / 4.0;
    SceneChanges::note();
    // The copied matrix is kept as it is and not rebuilt from the decomposed values, which may
    // differ from it in rounding.
    mOrientationChanged = false;
    mTransformationMatrix.copyFrom(matrix);
    // The pivot is lost: the matrix's translation becomes the position.
    mPivotX = 0.0;
    mPivotY = 0.0;
    mX = matrix.tx;
    mY = matrix.ty;
    mSkewX = orZero(std::atan(-matrix.c / matrix.d));
    mSkewY = orZero(std::atan(matrix.b / matrix.a));
    // Scale is divided by the cosine of the skew when the skew is within a quarter turn, and by
    // the sine otherwise, so the divisor never nears zero. A pure 30° rotation gives skewX = skewY
    // = 30° and scales of 1, which the next test turns into rotation 30° with both skews 0.
    mScaleY = (mSkewX > -quarterPi && mSkewX < quarterPi) ? matrix.d / std::cos(mSkewX) : -matrix.c / std::sin(mSkewX);
    mScaleX = (mSkewY > -quarterPi && mSkewY < quarterPi) ? matrix.a / std::cos(mSkewY) : matrix.b / std::sin(mSkewY);
    if (isEquivalent(mSkewX, mSkewY)) {
        mRotation = mSkewX;
        mSkewX = 0.0;
        mSkewY = 0.0;
    } else {
        mRotation = 0.0;
    }
}

const platform::Matrix3D& DisplayObject::transformationMatrix3D() const {
    // Allocated on first use and refreshed from the 2D matrix on every call.
    if (!mTransformationMatrix3D) mTransformationMatrix3D = std::make_unique<platform::Matrix3D>();
    return MatrixUtil::convertTo3D(transformationMatrix(), *mTransformationMatrix3D);
}

platform::Rectangle DisplayObject::bounds() const {
    platform::Rectangle result;
    // Bounds, width and height are all measured in the parent's space.
    return getBounds(mParent, result);
}

double DisplayObject::width() const {
    platform::Rectangle inParent;
    return getBounds(mParent, inParent).width;
}

// Width and height act through the scale, measured in the parent's space at scale 1.
void DisplayObject::setWidth(double value) {
    // Scale is reset to 1 to measure the unscaled width, then scaled to fit. An unscaled width of
    // 50 and a value of 100 give scaleX 2. A zero width leaves scaleX at 1.
    setScaleX(1.0);
    const double unscaledWidth = width();
    if (unscaledWidth != 0.0) setScaleX(value / unscaledWidth);
}

double DisplayObject::height() const {
    platform::Rectangle inParent;
    return getBounds(mParent, inParent).height;
}

void DisplayObject::setHeight(double value) {
    // Same as setWidth: an unscaled height of zero leaves scaleY at 1.
    setScaleY(1.0);
    const double unscaledHeight = height();
    if (unscaledHeight != 0.0) setScaleY(value / unscaledHeight);
}

void DisplayObject::setX(double value) {
    // The cached matrix is marked only when assign reports a real change, so repeating a value
    // costs no rebuild.
    if (assign(mX, value)) mOrientationChanged = true;
}

void DisplayObject::setY(double value) {
    if (assign(mY, value)) mOrientationChanged = true;
}

void DisplayObject::setPivotX(double value) {
    if (assign(mPivotX, value)) mOrientationChanged = true;
}

void DisplayObject::setPivotY(double value) {
    if (assign(mPivotY, value)) mOrientationChanged = true;
}

void DisplayObject::setScaleX(double value) {
    if (assign(mScaleX, value)) mOrientationChanged = true;
}

void DisplayObject::setScaleY(double value) {
    if (assign(mScaleY, value)) mOrientationChanged = true;
}

void DisplayObject::setSkewX(double value) {
    // Angles are normalized by MathUtil before the change test, so two values that normalize to
    // the same angle count as no change.
    if (assign(mSkewX, MathUtil::normalizeAngle(value))) mOrientationChanged = true;
}

void DisplayObject::setSkewY(double value) {
    if (assign(mSkewY, MathUtil::normalizeAngle(value))) mOrientationChanged = true;
}

void DisplayObject::setRotation(double value) {
    if (assign(mRotation, MathUtil::normalizeAngle(value))) mOrientationChanged = true;
}

void DisplayObject::setAlpha(double value) noexcept {
    // Alpha is clamped to 0 to 1 and does not touch the matrix, so no orientation flag is raised.
    assign(mAlpha, MathUtil::clamp(value, 0.0, 1.0));
}

void DisplayObject::setVisible(bool value) noexcept { SceneChanges::set(mVisible, value); }

void DisplayObject::setBlendModeId(BlendMode::Id value) noexcept { SceneChanges::set(mBlendMode, value); }

void DisplayObject::setFilter(std::shared_ptr<FragmentFilter> value) {
    // The previous filter is released but not disposed here.
    if (value != mFilter) SceneChanges::note();
    mFilter = std::move(value);
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> value) {
    // Setting the current mask again does nothing. Otherwise the old mask loses its mask flag and
    // the new one gains it.
    if (value == mMask) return;
    SceneChanges::note();
    if (mMask) mMask->mIsMask = false;
    if (value) value->mIsMask = true;
    mMask = std::move(value);
}

const DisplayObject& DisplayObject::base() const noexcept {
    const DisplayObject* current = this;
    while (const DisplayObject* parent = parentObject(*current)) current = parent;
    return *current;
}

DisplayObject& DisplayObject::base() noexcept {
    DisplayObject* current = this;
    while (DisplayObject* parent = current->mParent) current = parent;
    return *current;
}

DisplayObject* DisplayObject::root() const noexcept {
    const DisplayObject* current = this;
    // Returns the ancestor whose parent is the Stage, which is this object itself when its parent
    // is the stage. Returns null when no Stage is above it.
    while (const DisplayObjectContainer* parent = current->mParent) {
        if (dynamic_cast<const Stage*>(parent)) return const_cast<DisplayObject*>(current);
        current = parent;
    }
    return nullptr;
}

Stage* DisplayObject::stage() const noexcept {
    // Null unless the top of the tree is a Stage.
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(&base()));
}

EventDispatcher* DisplayObject::bubbleParent() const noexcept {
    // Events bubble to the parent container.
    return mParent;
}

void DisplayObject::setParent(DisplayObjectContainer* value) {
    // The cycle check runs first, so a throw leaves the parent unchanged.
    checkCanBeChildOf(value);
    if (value != mParent) SceneChanges::note();
    mParent = value;
}

void DisplayObject::checkCanBeChildOf(const DisplayObjectContainer* container) const {
    // The walk starts at the container itself, so making an object its own parent is refused as
    // well.
    for (const DisplayObject* ancestor = container; ancestor; ancestor = parentObject(*ancestor)) {
        if (ancestor == this) {
            throw platform::ArgumentError(
                "An object cannot be added as a child to itself or one of its children (or children's children, etc.)");
        }
    }
}

namespace {

struct NamedNumber {
    std::string_view name;
    double (DisplayObject::*get)() const;
    void (DisplayObject::*set)(double);
};

// Properties readable and writable by name. Width and height go through their setters, so writing
// them changes the scale.
constexpr NamedNumber kNamedNumbers[] = {
    {"x", &DisplayObject::x, &DisplayObject::setX},
    {"y", &DisplayObject::y, &DisplayObject::setY},
    {"pivotX", &DisplayObject::pivotX, &DisplayObject::setPivotX},
    {"pivotY", &DisplayObject::pivotY, &DisplayObject::setPivotY},
    {"scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX},
    {"scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY},
    {"skewX", &DisplayObject::skewX, &DisplayObject::setSkewX},
    {"skewY", &DisplayObject::skewY, &DisplayObject::setSkewY},
    {"rotation", &DisplayObject::rotation, &DisplayObject::setRotation},
    {"alpha", &DisplayObject::alpha, &DisplayObject::setAlpha},
    {"width", &DisplayObject::width, &DisplayObject::setWidth},
    {"height", &DisplayObject::height, &DisplayObject::setHeight},
};

const NamedNumber* findNamedNumber(std::string_view name) noexcept {
    // A linear search over a dozen entries; the first matching name wins.
    for (const NamedNumber& entry : kNamedNumbers) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

bool DisplayObject::getNumber(std::string_view name, double& out) const {
    const NamedNumber* const entry = findNamedNumber(name);
    // Names not in the table are passed on to EventDispatcher, whose answer is returned.
    if (!entry) return EventDispatcher::getNumber(name, out);
    out = (this->*entry->get)();
    return true;
}

bool DisplayObject::setNumber(std::string_view name, double value) {
    const NamedNumber* const entry = findNamedNumber(name);
    // Unknown names go to EventDispatcher as well, so the return value reports whether any level
    // handled the name.
    if (!entry) return EventDispatcher::setNumber(name, value);
    (this->*entry->set)(value);
    return true;
}

}  // namespace vovuvuzo
