/*
 * Keeps a container's ordered child list and each child's parent link in step, and walks that list
 * for bounds, hit tests and pointer targeting. addChildAt checks the child, detaches it from any
 * old parent through removeChild, inserts it and, when the container is on a stage, raises
 * ADDED_TO_STAGE through the new subtree. removeChildAt raises REMOVED_FROM_STAGE before erasing,
 * then looks the child up again because listeners may have reshaped the tree. Points go into a
 * child through toChild, which inverts only position and scale, while boundsInParent uses the
 * child's full transformation matrix.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>
#include <cmath>

#include "platform/util/Error.h"

namespace platform {

namespace {

// The point of the parent's coordinates in the child's, if the child's scale lets it be mapped.
bool toChild(const DisplayObject& child, double& x, double& y) {
    // A zero scale collapses the child to a line or a point, so no parent point maps back into it,
    // and callers skip that child.
    if (child.scaleX() == 0.0 || child.scaleY() == 0.0) return false;
    // Translation is undone, then scale: a child at x 10 with scaleX 2 maps parent x 30 to (30 -
    // 10) / 2 = 10.
    x = (x - child.x()) / child.scaleX();
    y = (y - child.y()) / child.scaleY();
    return true;
}

// Raises `type` on the object and everything below it; the objects are taken before the first
// listener runs, so listeners that change the tree do not change who hears the event.
void broadcast(const std::shared_ptr<DisplayObject>& root, const char* type) {
    // This is a breadth-first gather: the vector grows while it is walked, so each container's
    // children are appended and visited in turn. Indices are used rather than iterators because
    // insert may reallocate.
    std::vector<std::shared_ptr<DisplayObject>> objects{root};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(objects[i].get())) {
            objects.insert(objects.end(), container->children().begin(), container->children().end());
        }
    }
    for (const auto& object : objects) {
        // Each object gets a fresh event, so state one dispatch leaves on its event does not reach
        // the next object.
        NativeEvent event(type);
        object->dispatchEvent(event);
    }
}

// Maps two opposite corners of the child's content through its matrix and spans the box between
// them.
Rectangle boundsInParent(const DisplayObject& child) {
    const Rectangle bounds = child.contentBounds();
    // Empty bounds are returned untransformed.
    if (bounds.isEmpty()) return bounds;
    const Matrix matrix = child.transformationMatrix();
    const Point a = matrix.transformPoint(Point(bounds.left(), bounds.top()));
    const Point b = matrix.transformPoint(Point(bounds.right(), bounds.bottom()));
    // min and abs keep the box's size non-negative when the matrix flips an axis. For example,
    // with scaleX -1 and x 0, corners 0 and 10 map to 0 and -10, giving left -10 and width 10.
    return Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

// Other owners of a child's shared_ptr can keep it alive past this container, so its raw parent
// pointer is cleared. No removal event is raised here.
DisplayObjectContainer::~DisplayObjectContainer() {
    for (const auto& child : mChildren) child->mParent = nullptr;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    // A child already here is taken out before it is reinserted, so the top slot is numChildren -
    // 1. With 3 children, re-adding one moves it to index 2.
    const bool alreadyHere = child && child->mParent == this;
    return addChildAt(std::move(child), numChildren() - (alreadyHere ? 1 : 0));
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
    if (!child) throw ArgumentError("Error #2007: Parameter child must be non-null.", 2007);
    if (child.get() == this) throw ArgumentError("Error #2024: An object cannot be added as a child of itself.", 2024);
    const auto* asContainer = dynamic_cast<const DisplayObjectContainer*>(child.get());
    // contains walks up from this container, so it is true when the child is this container's
    // ancestor. Adding the child then would form a cycle.
    if (asContainer && asContainer->contains(this)) {
        throw ArgumentError(
            "Error #2150: An object cannot be added as a child to one of it's children (or children's children, etc.).",
            2150);
    }
    const bool alreadyHere = child->mParent == this;
    // The bound is one past the last slot, which allows appending. For a child already here, the
    // list without it is one shorter.
    checkIndex(index, numChildren() - (alreadyHere ? 1 : 0) + 1);
    if (alreadyHere) {
        // A move within the list: the child stays on the stage it is on.
        mChildren.erase(mChildren.begin() + indexOf(child.get()));
        mChildren.insert(mChildren.begin() + index, child);
        invalidate();
        return child;
    }
    // Detaching goes through the old parent's removal path, including its REMOVED_FROM_STAGE
    // broadcast when that parent is on a stage.
    if (child->mParent) child->mParent->removeChild(child.get());
    // A listener of the removal may have changed this list.
    index = std::min(index, numChildren());
    // The parent link and list entry are in place before any ADDED_TO_STAGE listener runs.
    child->mParent = this;
    mChildren.insert(mChildren.begin() + index, child);
    invalidate();
    if (stage()) broadcast(child, ADDED_TO_STAGE);
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const DisplayObject* child) {
    const int index = indexOf(child);
    if (index < 0) throw ArgumentError("Error #2025: The supplied DisplayObject must be a child of the caller.", 2025);
    return removeChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    checkIndex(index, numChildren());
    // This copy keeps the child alive through the broadcast, and it is what the caller gets back
    // even if a listener detached the child.
    std::shared_ptr<DisplayObject> child = mChildren[static_cast<std::size_t>(index)];
    if (stage()) {
        broadcast(child, REMOVED_FROM_STAGE);
        // A listener may have moved or removed the child already.
        index = indexOf(child.get());
        // If a listener already took the child out, there is nothing left to erase here.
        if (index < 0) return child;
    }
    mChildren.erase(mChildren.begin() + index);
    child->mParent = nullptr;
    invalidate();
    return child;
}

const std::shared_ptr<DisplayObject>& DisplayObjectContainer::getChildAt(int index) const {
    checkIndex(index, numChildren());
    return mChildren[static_cast<std::size_t>(index)];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    const int index = indexOf(child);
    if (index < 0) throw ArgumentError("Error #2025: The supplied DisplayObject must be a child of the caller.", 2025);
    return index;
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const noexcept {
    // The walk goes upward through parent links, so the container counts as containing itself, and
    // null gives false.
    for (const DisplayObject* node = object; node; node = node->mParent) {
        if (node == this) return true;
    }
    return false;
}

Rectangle DisplayObjectContainer::contentBounds() const {
    Rectangle bounds = ownContentBounds();
    // Each child's bounds are mapped into this container's coordinates before the union.
    // Visibility is not checked here.
    for (const auto& child : mChildren) bounds = bounds.unionWith(boundsInParent(*child));
    return bounds;
}

// Draws nothing itself; own drawing comes from subclass overrides such as Sprite's.
void DisplayObjectContainer::drawContent(cairo_t* /*cairo*/) const {}

bool DisplayObjectContainer::hitTestContent(double x, double y) const {
    if (hitTestOwnContent(x, y)) return true;
    for (const auto& child : mChildren) {
        double childX = x;
        double childY = y;
        // Children that are invisible or have a zero scale are skipped, and each remaining child
        // tests the point in its own coordinates.
        if (child->visible() && toChild(*child, childX, childY) && child->hitTestContent(childX, childY)) return true;
    }
    return false;
}

InteractiveObject* DisplayObjectContainer::mouseTarget(double x, double y) {
    if (mMouseChildren) {
        // The last child is drawn on top, so it is tried first.
        for (auto child = mChildren.rbegin(); child != mChildren.rend(); ++child) {
            double childX = x;
            double childY = y;
            if (!(*child)->visible() || !toChild(**child, childX, childY)) continue;
            if (InteractiveObject* target = (*child)->mouseTarget(childX, childY)) return target;
        }
    }
    // The fallback tests hitTestContent, which includes the children. With mouseChildren false, a
    // hit on a child therefore makes the container the target.
    return InteractiveObject::mouseTarget(x, y);
}

void DisplayObjectContainer::checkIndex(int index, int size) const {
    // Reads and removals pass numChildren as the size; insertion passes one more.
    if (index < 0 || index >= size) throw RangeError("Error #2006: The supplied index is out of bounds.", 2006);
}

int DisplayObjectContainer::indexOf(const DisplayObject* child) const {
    const auto found =
        std::find_if(mChildren.begin(), mChildren.end(), [child](const auto& entry) { return entry.get() == child; });
    // Returns -1 when the pointer is not a child, matching by address only.
    return found == mChildren.end() ? -1 : static_cast<int>(found - mChildren.begin());
}

}  // namespace platform
