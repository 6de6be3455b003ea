/*
 * Builds the menu box in two passes. The first makes a label and a row for each visible item and
 * finds the widest label. The second stacks the rows at that common width, inserts separator gaps,
 * then paints the border, background and separator lines. mRows pairs each row with its item for
 * itemAt().
 */
#include "platform/display/ContextMenuView.h"

#include <algorithm>

#include "platform/display/TextField.h"
#include "platform/display/TextFieldAutoSize.h"

namespace platform {

namespace {

constexpr double PADDING = 4.0;
constexpr double ROW_MARGIN = 12.0;
constexpr std::uint32_t TEXT_COLOR = 0x222222;
constexpr std::uint32_t DISABLED_COLOR = 0x999999;
constexpr std::uint32_t LINE_COLOR = 0xBBBBBB;

}  // namespace

ContextMenuView::ContextMenuView(const ContextMenu& menu) {
    std::vector<std::shared_ptr<Sprite>> rows;
    std::vector<std::shared_ptr<TextField>> labels;
    double width = 0.0;
    for (const auto& item : menu.customItems()) {
        if (!item || !item->visible()) continue;
        auto label = std::make_shared<TextField>();
        label->setDefaultTextFormat(TextFormat("_sans", 13, item->enabled() ? TEXT_COLOR : DISABLED_COLOR));
        label->setAutoSize(TextFieldAutoSize::LEFT);
        label->setText(item->caption());
        label->setX(ROW_MARGIN);
        auto row = std::make_shared<Sprite>();
        row->setMouseChildren(false);
        row->setMouseEnabled(item->enabled());
        row->addChild(label);
        // All rows share one width: labels 60 and 90 wide give 90 + 2 × 12 = 114.
        width = std::max(width, label->width() + 2.0 * ROW_MARGIN);
        mRows.emplace_back(row.get(), item);
        rows.push_back(row);
        labels.push_back(label);
    }
    double y = PADDING;
    std::vector<double> separators;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // mRows and rows are filled together, so index i names the same item in both; the first
        // row never gets a separator.
        if (i > 0 && mRows[i].second->separatorBefore()) {
            // The line sits in the middle of an 8-pixel gap: at y + 4 while y advances by 8.
            separators.push_back(y + PADDING);
            y += 2.0 * PADDING;
        }
        const double height = labels[i]->height() + PADDING;
        // The row's own rectangle makes the whole row clickable, not only its text.
        rows[i]->graphics().beginFill(0xFFFFFF, 0.0);
        rows[i]->graphics().drawRect(0, 0, width, height);
        rows[i]->graphics().endFill();
        labels[i]->setY(PADDING / 2.0);
        rows[i]->setY(y);
        addChild(rows[i]);
        y += height;
    }
    graphics().lineStyle(1, LINE_COLOR);
    graphics().beginFill(0xFFFFFF);
    graphics().drawRect(0, 0, width, y + PADDING);
    graphics().endFill();
    for (const double separatorY : separators) {
        graphics().moveTo(0, separatorY);
        graphics().lineTo(width, separatorY);
    }
}

std::shared_ptr<ContextMenuItem> ContextMenuView::itemAt(const DisplayObject* target) const {
    for (const auto& [row, item] : mRows) {
        // A disabled row is not mouse-enabled, and even if it is the target it yields nothing
        // here.
        if (row == target && item->enabled()) return item;
    }
    return nullptr;
}

}  // namespace platform
