/*
 * Builds the save dialog in one pass. A translucent black fill covers the whole stage, and a white
 * rounded box sits a third of the way down. Inside the box are an input field holding the proposed
 * name and two equal buttons beneath it. Every size derives from the stage width through the font
 * size, which also serves as the margin and half the row height. makeButton draws each button as a
 * child sprite with a centred label, adds it to the panel and hands it back for the accessors.
 */
#include "platform/fs/SavePanel.h"

#include <algorithm>
#include <cmath>

#include "platform/display/TextFieldAutoSize.h"
#include "platform/display/TextFieldType.h"
#include "platform/display/TextFormat.h"

namespace platform {

namespace {

constexpr std::uint32_t TEXT_COLOR = 0x222222;
constexpr std::uint32_t LINE_COLOR = 0x999999;
constexpr std::uint32_t BUTTON_COLOR = 0xE4E4E4;

}  // namespace

SavePanel::SavePanel(double stageWidth, double stageHeight, const std::string& proposedName) {
    // Example: an 800×600 stage gives a font size of 29, since round(28.57) is 29. The box is then
    // 640×203 at (80, 132.3), with buttons 276.5 wide at y 248.3. Stages narrower than about 322
    // keep the floor of 12, and those under 250 keep the 200-wide box.
    const double fontSize = std::max(12.0, std::round(stageWidth / 28.0));
    const double margin = fontSize;
    const double boxWidth = std::max(200.0, stageWidth * 0.8);
    const double rowHeight = fontSize * 2.0;
    // The three margins are above the field, between the rows and below the buttons; the two rows
    // are the field row and the button row.
    const double boxHeight = 3.0 * margin + 2.0 * rowHeight;
    const double boxX = (stageWidth - boxWidth) / 2.0;
    const double boxY = (stageHeight - boxHeight) / 3.0;

    graphics().beginFill(0x000000, 0.4);
    graphics().drawRect(0, 0, stageWidth, stageHeight);
    graphics().endFill();
    graphics().lineStyle(1, LINE_COLOR);
    graphics().beginFill(0xFFFFFF);
    graphics().drawRoundRect(boxX, boxY, boxWidth, boxHeight, fontSize / 2.0);
    graphics().endFill();

    mNameField = std::make_shared<TextField>();
    mNameField->setType(TextFieldType::INPUT);
    mNameField->setDefaultTextFormat(TextFormat("_sans", fontSize, TEXT_COLOR));
    mNameField->setBackground(true);
    mNameField->setBackgroundColor(0xF4F4F4);
    mNameField->setX(boxX + margin);
    mNameField->setY(boxY + margin);
    mNameField->setWidth(boxWidth - 2.0 * margin);
    mNameField->setHeight(rowHeight);
    mNameField->setText(proposedName);
    addChild(mNameField);

    // Three margins (left, middle, right) are taken from the box width, and the rest is split
    // evenly between the two buttons.
    const double buttonWidth = (boxWidth - 3.0 * margin) / 2.0;
    const double buttonY = boxY + 2.0 * margin + rowHeight;
    mCancelButton = makeButton("Cancel", boxX + margin, buttonY, buttonWidth, fontSize);
    mSaveButton = makeButton("Save", boxX + 2.0 * margin + buttonWidth, buttonY, buttonWidth, fontSize);
}

std::shared_ptr<Sprite> SavePanel::makeButton(const std::string& label, double x, double y, double width,
                                              double fontSize) {
    auto button = std::make_shared<Sprite>();
    button->setName(label);
    button->setButtonMode(true);
    button->setMouseChildren(false);
    button->setX(x);
    button->setY(y);
    // This matches rowHeight in the constructor, so the buttons are as tall as the name field.
    const double height = fontSize * 2.0;
    button->graphics().lineStyle(1, LINE_COLOR);
    button->graphics().beginFill(BUTTON_COLOR);
    button->graphics().drawRoundRect(0, 0, width, height, fontSize / 2.0);
    button->graphics().endFill();
    auto text = std::make_shared<TextField>();
    text->setDefaultTextFormat(TextFormat("_sans", fontSize, TEXT_COLOR));
    text->setAutoSize(TextFieldAutoSize::LEFT);
    text->setText(label);
    // The label is centred from the width and height read after its text is set with left
    // auto-size.
    text->setX((width - text->width()) / 2.0);
    text->setY((height - text->height()) / 2.0);
    button->addChild(text);
    // The button is attached to the panel here, so the constructor only has to keep the returned
    // pointer.
    addChild(button);
    return button;
}

}  // namespace platform
