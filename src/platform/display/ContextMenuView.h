#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/display/ContextMenu.h"
#include "platform/display/Sprite.h"

namespace platform {

// An open context menu as the stage shows it: a box with one row per visible item, separators
// above the items that ask for one, disabled items greyed and not clickable.
class ContextMenuView : public Sprite {
public:
    explicit ContextMenuView(const ContextMenu& menu);

    // The enabled item whose row is `target`, or null.
    std::shared_ptr<ContextMenuItem> itemAt(const DisplayObject* target) const;

private:
    std::vector<std::pair<const DisplayObject*, std::shared_ptr<ContextMenuItem>>> mRows;
};

}  // namespace platform
