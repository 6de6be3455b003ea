/*
 * Builds a console button as a sprite holding one padded label, and records the edits of linked
 * input fields into the button's argument list through CHANGE listeners.
 */
#include "diagnostics/console/TrButton.h"

#include "platform/util/NativeEvent.h"

namespace diagnostics {

namespace {

constexpr std::uint32_t LABEL_COLOR = 0xBBBBBB;
constexpr std::uint32_t LABEL_ON_COLOR = 0xEEEEEE;

}  // namespace

TrButton::TrButton(const std::string& name, const std::string& label, double top)
    : mLabel(std::make_shared<platform::TextField>()) {
    setUseHandCursor(true);
    setButtonMode(true);
    setMouseChildren(false);
    setY(top);
    setName(name);
    mLabel->setText(label);
    mLabel->setX(5);
    mLabel->setY(5);
    mLabel->setWidth(mLabel->textWidth() + 10);
    mLabel->setHeight(mLabel->textHeight() + 10);
    mLabel->setTextColor(LABEL_COLOR);
    addChild(mLabel);
}

void TrButton::setColor(std::uint32_t color) {
    graphics().beginFill(color, 0.8);
    // The fill reaches 5 pixels past the label's size from the origin, e.g. a 60 x 22 label gives
    // a 65 x 27 rectangle.
    graphics().drawRect(0, 0, mLabel->width() + 5, mLabel->height() + 5);
    graphics().endFill();
    mLabel->setTextColor(LABEL_ON_COLOR);
}

void TrButton::setInputTF(int index, const std::shared_ptr<platform::TextField>& field) {
    const auto slot = static_cast<std::size_t>(index);
    field->addEventListener(platform::TextField::CHANGE,
                            platform::NativeEventDispatcher::NativeListener::of(*this, [this, slot](platform::NativeEvent& event) {
                                const auto* edited = dynamic_cast<const platform::TextField*>(event.currentTarget());
                                if (!edited) return;
                                // Growing fills the gap with std::nullopt, so when field 2 is
                                // edited first the list becomes {nullopt, nullopt, text}.
                                if (mInputArr.size() <= slot) mInputArr.resize(slot + 1);
                                mInputArr[slot] = edited->text();
                            }));
}

}  // namespace diagnostics
