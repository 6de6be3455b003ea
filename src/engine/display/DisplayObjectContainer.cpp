#include "engine/display/DisplayObjectContainer.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/display/Image.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/SceneChanges.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

using ChildList = std::vector<std::shared_ptr<DisplayObject>>;

[[noreturn]] void throwInvalidChildIndex() {
    throw platform::RangeError("Invalid child index");
}

[[noreturn]] void throwNotAChild() {
    throw platform::ArgumentError("Not a child of this container");
}

// The receivers gathered by the running broadcasts; each broadcast appends its own range after
// those of the broadcasts it is nested in and cuts the list back to where its range began.
ChildList& broadcastListeners() {
    static ChildList listeners;
    return listeners;
}

// Top-down merge sort: a comparison result <= 0 keeps the left element first, so the sort is stable;
// NaN counts as greater than 0.
void mergeSort(ChildList& list, const DisplayObjectContainer::ChildComparator& compare, std::size_t start,
               std::size_t length, ChildList& buffer) {
    if (length <= 1) return;
    const std::size_t half = length / 2;
    const std::size_t end = start + length;
    mergeSort(list, compare, start, half, buffer);
    mergeSort(list, compare, start + half, length - half, buffer);
    std::size_t left = start;
    std::size_t right = start + half;
    for (std::size_t i = 0; i < length; ++i) {
        if (left < start + half && (right == end || compare(*list[left], *list[right]) <= 0.0)) {
            buffer[i] = list[left++];
        } else {
            buffer[i] = list[right++];
        }
    }
    std::copy_n(buffer.begin(), length, list.begin() + static_cast<std::ptrdiff_t>(start));
}

// An object of exactly the class Image (a subclass may draw itself otherwise) with no blend mode,
// mask or filter of its own.
bool isPlainImage(const DisplayObject& object) noexcept {
    return object.blendModeId() == BlendMode::AUTO_ID && !object.mask() && !object.filter() &&
           typeid(object) == typeid(Image);
}

}  // namespace

DisplayObjectContainer::~DisplayObjectContainer() {
    for (const auto& child : mChildren) {
        if (child->mParent == this) child->mParent = nullptr;
    }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::retain(DisplayObject& object) {
    std::shared_ptr<EventDispatcher> owner = object.weak_from_this().lock();
    if (owner) return std::shared_ptr<DisplayObject>(std::move(owner), &object);
    return std::shared_ptr<DisplayObject>(std::shared_ptr<DisplayObject>(), &object);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    return addChildAt(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
    if (index < 0 || index > numChildren()) throwInvalidChildIndex();
    if (!child) throw platform::TypeError("Cannot access a property or method of a null object reference.", 1009);
    if (child->mParent == this) {
        setChildIndex(*child, index);
        return child;
    }
    // The cycle is checked before the child leaves its former parent, so a failed call changes nothing.
    child->checkCanBeChildOf(this);
    const std::shared_ptr<DisplayObject> keepAlive = retain(*this);
    child->removeFromParent();
    child->setParent(this);
    insertChild(child, index);
    child->dispatchEventWith(Event::ADDED, true);
    if (stage()) dispatchToStage(*child, Event::ADDED_TO_STAGE);
    return child;
}

// Listeners of the removal from a former parent may have changed this list: an index past its end
// appends.
void DisplayObjectContainer::insertChild(std::shared_ptr<DisplayObject> child, int index) {
    const auto position = std::min(static_cast<std::size_t>(index), mChildren.size());
    mChildren.insert(mChildren.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
}

void DisplayObjectContainer::dispatchToStage(DisplayObject& child, std::string_view type) {
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(&child)) {
        container->broadcastEventWith(type);
    } else {
        child.dispatchEventWith(type);
    }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const std::shared_ptr<DisplayObject>& child,
                                                                   bool dispose) {
    if (child) {
        const int index = getChildIndex(*child);
        if (index >= 0) removeChildAt(index, dispose);
    }
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) throwInvalidChildIndex();
    const std::shared_ptr<DisplayObject> keepAlive = retain(*this);
    std::shared_ptr<DisplayObject> child = mChildren[static_cast<std::size_t>(index)];
    child->dispatchEventWith(Event::REMOVED, true);
    if (stage()) dispatchToStage(*child, Event::REMOVED_FROM_STAGE);
    // A listener may have moved the child to another container already; that link stays.
    if (child->mParent == this) child->setParent(nullptr);
    const auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found != mChildren.end()) {
        if (mRenderDepth > 0) mRemovedWhileRendering.push_back(child);
        mChildren.erase(found);
    }
    if (dispose) child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex, bool dispose) {
    const int count = numChildren();
    if (endIndex < 0 || endIndex >= count) endIndex = count - 1;
    const std::shared_ptr<DisplayObject> keepAlive = retain(*this);
    for (int i = beginIndex; i <= endIndex; ++i) removeChildAt(beginIndex, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    const int count = numChildren();
    const int position = index < 0 ? index + count : index;
    if (position < 0 || position >= count) throwInvalidChildIndex();
    return mChildren[static_cast<std::size_t>(position)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(std::optional<std::string_view> name) const {
    for (const auto& child : mChildren) {
        const std::optional<std::string>& childName = child->name();
        if (childName.has_value() == name.has_value() && (!name || *childName == *name)) return child;
    }
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject& child) const noexcept {
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i].get() == &child) return static_cast<int>(i);
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject& child, int index) {
    const int oldIndex = getChildIndex(child);
    if (oldIndex == index) return;
    if (oldIndex == -1) throwNotAChild();
    SceneChanges::note();
    std::shared_ptr<DisplayObject> moved = std::move(mChildren[static_cast<std::size_t>(oldIndex)]);
    mChildren.erase(mChildren.begin() + oldIndex);
    const int count = numChildren();
    insertChild(std::move(moved), index < 0 ? std::max(0, count + index) : index);
}

void DisplayObjectContainer::swapChildren(const DisplayObject& child1, const DisplayObject& child2) {
    const int index1 = getChildIndex(child1);
    const int index2 = getChildIndex(child2);
    if (index1 == -1 || index2 == -1) throwNotAChild();
    swapChildrenAt(index1, index2);
}

// Negative indexes count from the end for the exchange as well, so each child stays in the list once.
void DisplayObjectContainer::swapChildrenAt(int index1, int index2) {
    const int count = numChildren();
    const int position1 = index1 < 0 ? index1 + count : index1;
    const int position2 = index2 < 0 ? index2 + count : index2;
    if (position1 < 0 || position1 >= count || position2 < 0 || position2 >= count) throwInvalidChildIndex();
    if (position1 != position2) SceneChanges::note();
    std::swap(mChildren[static_cast<std::size_t>(position1)], mChildren[static_cast<std::size_t>(position2)]);
}

// The sort works on a copy, so a comparator that changes the child list (or sorts again) cannot
// disturb it; the sorted order is taken only when the list is still the one that was sorted.
void DisplayObjectContainer::sortChildren(const ChildComparator& compare) {
    const ChildList unsorted = mChildren;
    ChildList sorted = unsorted;
    ChildList buffer(sorted.size());
    mergeSort(sorted, compare, 0, sorted.size(), buffer);
    if (mChildren != unsorted || sorted == unsorted) return;
    mChildren = std::move(sorted);
    SceneChanges::note();
}

bool DisplayObjectContainer::contains(const DisplayObject& object) const noexcept {
    for (const DisplayObject* current = &object; current; current = current->parent()) {
        if (current == this) return true;
    }
    return false;
}

void DisplayObjectContainer::broadcastEvent(Event& event) {
    if (event.bubbles()) throw platform::ArgumentError("Broadcast of bubbling events is prohibited");
    ChildList& listeners = broadcastListeners();
    const std::size_t from = listeners.size();
    try {
        getChildEventListeners(*this, event.type(), listeners);
        const std::size_t to = listeners.size();
        for (std::size_t i = from; i < to; ++i) {
            // A nested broadcast appends to the list and may move its entries: call through a copy.
            const std::shared_ptr<DisplayObject> receiver = listeners[i];
            receiver->dispatchEvent(event);
        }
    } catch (...) {
        listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(from), listeners.end());
        throw;
    }
    listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(from), listeners.end());
}

void DisplayObjectContainer::broadcastEventWith(std::string_view type, const platform::Value& data) {
    const std::shared_ptr<Event> event = Event::fromPool(type, false, data);
    try {
        broadcastEvent(*event);
    } catch (...) {
        Event::toPool(*event);
        throw;
    }
    Event::toPool(*event);
}

void DisplayObjectContainer::getChildEventListeners(DisplayObject& object, std::string_view eventType,
                                                    BroadcastList& listeners) {
    if (object.hasEventListener(eventType)) listeners.push_back(retain(object));
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->mChildren) getChildEventListeners(*child, eventType, listeners);
    }
}

platform::Rectangle& DisplayObjectContainer::getBounds(const DisplayObject* targetSpace,
                                                       platform::Rectangle& result) const {
    if (mChildren.empty()) {
        platform::Matrix toTarget;
        getTransformationMatrix(targetSpace, toTarget);
        const platform::Point origin = MatrixUtil::transformCoords(toTarget, 0.0, 0.0);
        result.setTo(origin.x, origin.y, 0.0, 0.0);
        return result;
    }
    if (mChildren.size() == 1) return mChildren.front()->getBounds(targetSpace, result);
    constexpr double largest = std::numeric_limits<double>::max();
    double minX = largest;
    double maxX = -largest;
    double minY = largest;
    double maxY = -largest;
    for (const auto& child : mChildren) {
        child->getBounds(targetSpace, result);
        minX = minX < result.x ? minX : result.x;
        maxX = maxX > result.right() ? maxX : result.right();
        minY = minY < result.y ? minY : result.y;
        maxY = maxY > result.bottom() ? maxY : result.bottom();
    }
    result.setTo(minX, minY, maxX - minX, maxY - minY);
    return result;
}

DisplayObject* DisplayObjectContainer::hitTest(const platform::Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    if (!hitTestMask(localPoint)) return nullptr;
    std::size_t index = mChildren.size();
    while (index > 0) {
        // A child's hit test may have shortened the list meanwhile.
        index = std::min(index, mChildren.size());
        if (index == 0) break;
        --index;
        const std::shared_ptr<DisplayObject> child = mChildren[index];
        if (child->isMask()) continue;
        platform::Matrix toChild = child->transformationMatrix();
        toChild.invert();
        const platform::Point childPoint = MatrixUtil::transformPoint(toChild, localPoint);
        if (DisplayObject* target = child->hitTest(childPoint, forTouch)) {
            return forTouch && mTouchGroup ? this : target;
        }
    }
    return nullptr;
}

void DisplayObjectContainer::render(RenderSupport& support, double parentAlpha) {
    ++mRenderDepth;
    try {
        renderChildren(support, parentAlpha);
    } catch (...) {
        endRender();
        throw;
    }
    endRender();
}

// Children are walked by reference: one removed while drawing stays alive in
// mRemovedWhileRendering until the outermost walk of this container ends. The list is read once;
// a child that shortens it ends the walk early. Blend mode, mask and filter cost nothing for the
// common child that has none of them.
void DisplayObjectContainer::renderChildren(RenderSupport& support, double parentAlpha) {
    const double renderAlpha = parentAlpha * alpha();
    const BlendMode::Id previousBlendMode = support.blendModeId();
    const std::size_t count = mChildren.size();
    // The container's matrix is pushed once and each child placed from it: a child that keeps no
    // matrix of its own on the stack (an image, a quad) costs no push and pop.
    support.pushMatrix();
    for (std::size_t i = 0; i < count && i < mChildren.size(); ++i) {
        DisplayObject& child = *mChildren[i];
        if (!child.hasVisibleArea()) continue;
        if (isPlainImage(child)) {
            // Most children are images that need nothing but placing and batching: one call does both.
            support.batchImageFromTop(static_cast<const Image&>(child), renderAlpha);
            continue;
        }
        support.transformMatrixFromTop(child);
        const bool ownBlendMode = child.blendModeId() != BlendMode::AUTO_ID;
        if (ownBlendMode) support.setBlendMode(child.blendMode());
        const bool masked = child.mask() != nullptr;
        if (masked) support.pushMask(child.mask());
        const bool filtered = child.filter() != nullptr;
        if (filtered) {
            // A filter sets blend modes of its own while it draws its passes.
            const std::shared_ptr<FragmentFilter> filter = child.filter();
            filter->render(child, support, renderAlpha);
        } else {
            child.render(support, renderAlpha);
        }
        if (masked) support.popMask();
        if (ownBlendMode || masked || filtered) support.setBlendMode(BlendMode::nameOf(previousBlendMode));
    }
    support.popMatrix();
}

void DisplayObjectContainer::endRender() noexcept {
    if (--mRenderDepth == 0) mRemovedWhileRendering.clear();
}

void DisplayObjectContainer::dispose() {
    for (std::size_t index = mChildren.size(); index > 0;) {
        index = std::min(index, mChildren.size());
        if (index == 0) break;
        --index;
        const std::shared_ptr<DisplayObject> child = mChildren[index];
        child->dispose();
    }
    DisplayObject::dispose();
}

}  // namespace vovuvuzo
