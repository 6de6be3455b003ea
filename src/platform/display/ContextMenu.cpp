/*
 * Answers whether the menu has anything to show: any non-null custom item marked visible.
 */
#include "platform/display/ContextMenu.h"

#include <algorithm>

namespace platform {

bool ContextMenu::hasVisibleItems() const noexcept {
    return std::any_of(mCustomItems.begin(), mCustomItems.end(), [](const auto& item) { return item && item->visible(); });
}

}  // namespace platform
