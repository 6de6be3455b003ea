#pragma once

#include <memory>
#include <vector>

#include "platform/display/ContextMenuItem.h"

namespace platform {

// The menu a right click opens over an InteractiveObject that carries it (or over one of its
// descendants), on a device with a cursor. It lists its visible custom items in order; the
// platform adds no items of its own. The stage draws the open menu on the native display list.
class ContextMenu {
public:
    std::vector<std::shared_ptr<ContextMenuItem>>& customItems() noexcept { return mCustomItems; }
    const std::vector<std::shared_ptr<ContextMenuItem>>& customItems() const noexcept { return mCustomItems; }
    bool hasVisibleItems() const noexcept;

private:
    std::vector<std::shared_ptr<ContextMenuItem>> mCustomItems;
};

}  // namespace platform
