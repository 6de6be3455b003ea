#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

// A display object that owns an ordered list of children: the first child is drawn first
// (bottom), the last is drawn last and hit first. Joining a container raises "added" (bubbling) on
// the child, and "addedToStage" through the child's subtree when the container is on a stage;
// leaving raises "removed" and "removedFromStage" likewise, before the parent link is cleared.
// Moves within the container raise nothing.
//
// Indexes are signed; the index operations raise RangeError "Invalid child index" and
// ArgumentError "Not a child of this container" as described with each.
class DisplayObjectContainer : public DisplayObject {
public:
    // Answers a negative number to keep `first` before `second`, 0 for equal elements (whose
    // order is kept) and a positive number (or NaN) to put `second` first.
    using ChildComparator = std::function<double(const DisplayObject& first, const DisplayObject& second)>;

    ~DisplayObjectContainer() override;

    // Appends the child; see addChildAt.
    std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
    // Inserts the child at 0 <= index <= numChildren. A child of this container is only moved; a
    // child of another container leaves it first. Raises ArgumentError (and changes nothing) when
    // the child is this container or one of its ancestors, TypeError for a null child.
    virtual std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
    // Removes the child when it is one of this container's; returns the argument.
    std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child, bool dispose = false);
    // Removes and returns the child at 0 <= index < numChildren (negative indexes are not counted
    // from the end here).
    virtual std::shared_ptr<DisplayObject> removeChildAt(int index, bool dispose = false);
    // Removes the children from beginIndex to endIndex inclusive (an endIndex below 0 or past the
    // end means the last child), each with its own events.
    void removeChildren(int beginIndex = 0, int endIndex = -1, bool dispose = false);

    // A negative index counts from the end (-1 is the last child).
    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    // The first child whose name equals the argument; an absent name matches an unnamed child.
    std::shared_ptr<DisplayObject> getChildByName(std::optional<std::string_view> name) const;
    // The child's position, -1 when it is not a child.
    int getChildIndex(const DisplayObject& child) const noexcept;
    // Moves a child. An index past the end appends; a negative one counts from the end of the list
    // without the child (down to 0).
    void setChildIndex(const DisplayObject& child, int index);
    void swapChildren(const DisplayObject& child1, const DisplayObject& child2);
    // Indexes within -numChildren..numChildren-1; negative ones count from the end.
    void swapChildrenAt(int index1, int index2);
    // Stable sort of the children by the comparator; raises no events.
    void sortChildren(const ChildComparator& compare);
    // True for this container and every object below it.
    bool contains(const DisplayObject& object) const noexcept;
    int numChildren() const noexcept { return static_cast<int>(mChildren.size()); }

    // Dispatches a non-bubbling event to this container and every object below it that listens for
    // its type, parent before children. The receivers are gathered before the first is called.
    // Raises ArgumentError "Broadcast of bubbling events is prohibited" for a bubbling event.
    void broadcastEvent(Event& event);
    void broadcastEventWith(std::string_view type, const platform::Value& data = platform::Value::null());

    // When set, a touch hit test that lands on any descendant reports this container.
    bool touchGroup() const noexcept { return mTouchGroup; }
    void setTouchGroup(bool value) noexcept { mTouchGroup = value; }

    // The union of the children's bounds (every child counts); without children the container's
    // origin as a rectangle of size 0.
    platform::Rectangle& getBounds(const DisplayObject* targetSpace, platform::Rectangle& result) const override;
    // The topmost child hit, tested from the last child to the first; masks are skipped. The
    // container has no area of its own.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    // Draws the children that have a visible area in list order, each under its matrix, alpha,
    // blend mode, mask and filter.
    void render(RenderSupport& support, double parentAlpha) override;
    // Disposes the children from the last to the first (they stay in the list), then this object.
    void dispose() override;

    std::string_view className() const noexcept override { return "DisplayObjectContainer"; }

protected:
    DisplayObjectContainer() = default;

    using BroadcastList = std::vector<std::shared_ptr<DisplayObject>>;
    // Appends the object when it listens for the type, then (for a container) its subtree, depth
    // first; the walk below the object goes through this container's override.
    virtual void getChildEventListeners(DisplayObject& object, std::string_view eventType, BroadcastList& listeners);

    // A strong reference to the object when a shared_ptr owns it; else a pointer that owns nothing.
    static std::shared_ptr<DisplayObject> retain(DisplayObject& object);

private:
    void insertChild(std::shared_ptr<DisplayObject> child, int index);
    void dispatchToStage(DisplayObject& child, std::string_view type);
    void renderChildren(RenderSupport& support, double parentAlpha);
    void endRender() noexcept;

    std::vector<std::shared_ptr<DisplayObject>> mChildren;
    // How many walks of render are running on this container, and the children removed meanwhile,
    // kept alive until the outermost walk ends.
    int mRenderDepth = 0;
    std::vector<std::shared_ptr<DisplayObject>> mRemovedWhileRendering;
    bool mTouchGroup = false;
};

}  // namespace vovuvuzo
