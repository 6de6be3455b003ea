#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"

namespace platform {

class ContextMenu;

// A display object that takes the mouse: the target of "mouseDown", "mouseMove", "mouseUp" and
// "click" (NativeMouseEvent) when the pointer is over it, unless mouseEnabled is false, in which
// case the pointer reaches whatever lies below it. A context menu set here (or on an ancestor)
// opens on a right click over the object where the device has a cursor.
class InteractiveObject : public DisplayObject {
public:
    bool mouseEnabled() const noexcept { return mMouseEnabled; }
    void setMouseEnabled(bool enabled) noexcept { mMouseEnabled = enabled; }
    const std::shared_ptr<ContextMenu>& contextMenu() const noexcept { return mContextMenu; }
    void setContextMenu(std::shared_ptr<ContextMenu> menu) { mContextMenu = std::move(menu); }

    InteractiveObject* mouseTarget(double x, double y) override;

    // The stage gives the object the keyboard focus, or takes it away.
    virtual void focusChanged(bool /*focused*/) {}

protected:
    InteractiveObject() = default;

private:
    bool mMouseEnabled = true;
    std::shared_ptr<ContextMenu> mContextMenu;
};

}  // namespace platform
