/*
 * Implements the behaviour all display nodes share. Property setters bump a global revision only
 * on real changes, sizes come from content bounds times scale, and coordinate conversion
 * multiplies matrices up the parent chain. It also keeps a process-wide list of enterFrame
 * listeners. listenedTypeChanged() and the destructor maintain that list, and
 * dispatchEnterFrameToListeners() walks it by index, nulling departures during a walk and
 * compacting afterwards.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app/UncaughtErrors.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/stage/Stage.h"

namespace platform {

namespace {

std::uint64_t sRevision = 0;

// The objects that listen for "enterFrame". While a frame is being dispatched, objects that stop
// listening leave a hole (null) that is closed afterwards, so the walk never allocates or skips.
struct FrameListeners {
    std::vector<DisplayObject*> objects;
    int dispatching = 0;
    bool holes = false;
};

// Never destroyed: objects held by other statics may stop listening while the process exits.
FrameListeners& frameListeners() {
    static FrameListeners* const listeners = new FrameListeners;
    return *listeners;
}

void forgetFrameListener(DisplayObject* object) {
    FrameListeners& listeners = frameListeners();
    const auto found = std::find(listeners.objects.begin(), listeners.objects.end(), object);
    if (found == listeners.objects.end()) return;
    // Erasing mid-walk would shift later listeners under the loop's index and skip one.
    if (listeners.dispatching > 0) {
        *found = nullptr;
        listeners.holes = true;
    } else {
        listeners.objects.erase(found);
    }
}

// The matrix from the object's coordinates to the stage's.
Matrix toStage(const DisplayObject& object) noexcept {
    Matrix matrix;
    for (const DisplayObject* node = &object; node; node = node->parent()) {
        // A stage's own position and scale are left out; with no stage above, every ancestor's
        // matrix is included.
        if (dynamic_cast<const Stage*>(node)) break;
        matrix.concat(node->transformationMatrix());
    }
    return matrix;
}

}  // namespace

DisplayObject::~DisplayObject() {
    // Leaving the list on destruction keeps a walk from reaching a destroyed object.
    if (mHearsEnterFrame) forgetFrameListener(this);
}

void DisplayObject::setX(double value) noexcept { change(mX, value); }
void DisplayObject::setY(double value) noexcept { change(mY, value); }
void DisplayObject::setScaleX(double value) noexcept { change(mScaleX, value); }
void DisplayObject::setScaleY(double value) noexcept { change(mScaleY, value); }
void DisplayObject::setAlpha(double value) noexcept { change(mAlpha, value); }
void DisplayObject::setVisible(bool value) noexcept { change(mVisible, value); }

// The sign of the scale is dropped: content 50 wide at scaleX -2 reports 100.
double DisplayObject::width() const { return contentBounds().width * std::abs(mScaleX); }

double DisplayObject::height() const { return contentBounds().height * std::abs(mScaleY); }

void DisplayObject::setWidth(double value) {
    const double contentWidth = contentBounds().width;
    // Content 50 wide set to 100 gives scaleX 2, so a negative scale turns positive; empty content
    // leaves the scale alone.
    if (contentWidth > 0.0) setScaleX(value / contentWidth);
}

void DisplayObject::setHeight(double value) {
    const double contentHeight = contentBounds().height;
    if (contentHeight > 0.0) setScaleY(value / contentHeight);
}

Matrix DisplayObject::transformationMatrix() const noexcept { return Matrix(mScaleX, 0.0, 0.0, mScaleY, mX, mY); }

Stage* DisplayObject::stage() const noexcept {
    const DisplayObject* top = this;
    while (top->mParent) top = top->mParent;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

Point DisplayObject::globalToLocal(const Point& point) const noexcept {
    Matrix matrix = toStage(*this);
    // A chain that cannot be inverted, such as a zero scale anywhere, gives (0, 0).
    if (!matrix.invert()) return Point();
    return matrix.transformPoint(point);
}

Point DisplayObject::localToGlobal(const Point& point) const noexcept { return toStage(*this).transformPoint(point); }

double DisplayObject::mouseX() const noexcept {
    const Stage* on = stage();
    return on ? globalToLocal(on->pointerPosition()).x : 0.0;
}

double DisplayObject::mouseY() const noexcept {
    const Stage* on = stage();
    return on ? globalToLocal(on->pointerPosition()).y : 0.0;
}

bool DisplayObject::hitTestContent(double x, double y) const { return contentBounds().contains(x, y); }

NativeEventDispatcher* DisplayObject::bubbleParent() const noexcept { return mParent; }

void DisplayObject::listenedTypeChanged(const std::string& type, bool listened) {
    // Stages raise their own enterFrame, and repeated notifications with the same state are
    // ignored so the list holds each object once.
    if (type != ENTER_FRAME || dynamic_cast<const Stage*>(this)) return;
    if (listened == mHearsEnterFrame) return;
    mHearsEnterFrame = listened;
    if (listened) {
        frameListeners().objects.push_back(this);
    } else {
        forgetFrameListener(this);
    }
}

void DisplayObject::dispatchEnterFrameToListeners() {
    FrameListeners& listeners = frameListeners();
    // The length is taken once: listeners added during the walk land past it and wait for the next
    // frame.
    const std::size_t count = listeners.objects.size();
    ++listeners.dispatching;
    for (std::size_t i = 0; i < count; ++i) {
        DisplayObject* object = listeners.objects[i];
        if (!object) continue;
        NativeEvent event(ENTER_FRAME);
        UncaughtErrors::run([&] { object->dispatchEvent(event); });
    }
    // Only the outermost walk compacts, since nested walks still index the vector.
    if (--listeners.dispatching == 0 && listeners.holes) {
        std::erase(listeners.objects, nullptr);
        listeners.holes = false;
    }
}

std::uint64_t DisplayObject::revision() noexcept { return sRevision; }

void DisplayObject::invalidate() noexcept { ++sRevision; }

}  // namespace platform
