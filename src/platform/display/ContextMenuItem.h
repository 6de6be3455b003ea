#pragma once

#include <string>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// One custom entry of a ContextMenu: its caption, a separator line above it, whether it can be
// chosen and whether it shows. Choosing it raises "menuItemSelect" (a NativeEvent) on the item.
class ContextMenuItem : public NativeEventDispatcher {
public:
    static constexpr const char* MENU_ITEM_SELECT = "menuItemSelect";

    explicit ContextMenuItem(std::string caption, bool separatorBefore = false, bool enabled = true,
                             bool visible = true)
        : mCaption(std::move(caption)), mSeparatorBefore(separatorBefore), mEnabled(enabled), mVisible(visible) {}

    const std::string& caption() const noexcept { return mCaption; }
    void setCaption(std::string caption) { mCaption = std::move(caption); }
    bool separatorBefore() const noexcept { return mSeparatorBefore; }
    void setSeparatorBefore(bool separator) noexcept { mSeparatorBefore = separator; }
    bool enabled() const noexcept { return mEnabled; }
    void setEnabled(bool enabled) noexcept { mEnabled = enabled; }
    bool visible() const noexcept { return mVisible; }
    void setVisible(bool visible) noexcept { mVisible = visible; }

private:
    std::string mCaption;
    bool mSeparatorBefore;
    bool mEnabled;
    bool mVisible;
};

}  // namespace platform
