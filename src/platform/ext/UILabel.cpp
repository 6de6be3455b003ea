/*
 * Wraps one text field in a view, keeping the field the frame's width and moving it back to the
 * frame's centre each time the text changes.
 */
#include "platform/ext/UILabel.h"

#include <utility>

#include "platform/display/TextField.h"
#include "platform/display/TextFieldAutoSize.h"
#include "platform/display/TextFormat.h"
#include "platform/display/TextFormatAlign.h"

namespace platform {

UILabel::UILabel(const Rectangle& frame, std::string text, double fontSize, std::uint32_t color)
    : UIView(frame), mField(std::make_shared<TextField>()) {
    // Without mouse input on the field, presses land on the label itself.
    mField->setMouseEnabled(false);
    mField->setSelectable(false);
    mField->setDefaultTextFormat(TextFormat("_sans", fontSize, color, false, TextFormatAlign::CENTER));
    mField->setWidth(frame.width);
    // The width stays fixed while the height follows the text, so the height must be measured
    // again after every change.
    mField->setAutoSize(TextFieldAutoSize::CENTER);
    addChild(mField);
    setText(std::move(text));
}

const std::string& UILabel::text() const noexcept { return mField->text(); }

void UILabel::setText(std::string text) {
    mField->setText(std::move(text));
    centreText();
}

// With a frame of 375 x 667 and a field 375 wide and 30 high, x = 0 and y = (667 - 30) / 2 =
// 318.5.
void UILabel::centreText() {
    mField->setX((frame().width - mField->width()) / 2.0);
    mField->setY((frame().height - mField->height()) / 2.0);
}

}  // namespace platform
