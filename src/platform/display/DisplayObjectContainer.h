#pragma once

#include <memory>
#include <vector>

#include "platform/display/InteractiveObject.h"

namespace platform {

// A display object with an ordered list of children, drawn after its own content in list order
// (the last child on top). Adding a child that has a parent moves it. The pointer reaches the
// topmost child under it that takes it; with mouseChildren false the container takes it for them.
class DisplayObjectContainer : public InteractiveObject {
public:
    ~DisplayObjectContainer() override;

    bool mouseChildren() const noexcept { return mMouseChildren; }
    void setMouseChildren(bool enabled) noexcept { mMouseChildren = enabled; }

    int numChildren() const noexcept { return static_cast<int>(mChildren.size()); }
    // ArgumentError 2007 for null, 2024 for the container itself, 2150 for one of its ancestors.
    std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
    // As addChild; RangeError 2006 unless 0 <= index <= numChildren.
    std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
    // ArgumentError 2025 unless the object is a child of this container.
    std::shared_ptr<DisplayObject> removeChild(const DisplayObject* child);
    // RangeError 2006 for an index outside the list.
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    // RangeError 2006 for an index outside the list.
    const std::shared_ptr<DisplayObject>& getChildAt(int index) const;
    // ArgumentError 2025 unless the object is a child of this container.
    int getChildIndex(const DisplayObject* child) const;
    // Whether the object is this container or below it.
    bool contains(const DisplayObject* object) const noexcept;

    const std::vector<std::shared_ptr<DisplayObject>>& children() const noexcept { return mChildren; }

    // Own content united with the children's bounds, in the container's coordinates.
    Rectangle contentBounds() const override;
    void drawContent(cairo_t* cairo) const override;
    // On the container's own content or on a visible child's.
    bool hitTestContent(double x, double y) const override;
    InteractiveObject* mouseTarget(double x, double y) override;

protected:
    DisplayObjectContainer() = default;

    // What the container itself draws below its children (a sprite's graphics).
    virtual Rectangle ownContentBounds() const { return {}; }
    virtual bool hitTestOwnContent(double /*x*/, double /*y*/) const { return false; }

private:
    void checkIndex(int index, int size) const;
    int indexOf(const DisplayObject* child) const;

    std::vector<std::shared_ptr<DisplayObject>> mChildren;
    bool mMouseChildren = true;
};

}  // namespace platform
