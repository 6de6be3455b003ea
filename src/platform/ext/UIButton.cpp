/*
 * A label filled with the button colour that listens for clicks on itself and runs its action,
 * stopping the click there.
 */
#include "platform/ext/UIButton.h"

#include <utility>

#include "platform/stage/NativeMouseEvent.h"

namespace platform {

namespace {
constexpr std::uint32_t BUTTON_COLOR = 0x2F6FD0;
constexpr std::uint32_t TITLE_COLOR = 0xFFFFFF;
}  // namespace

UIButton::UIButton(const Rectangle& frame, std::string title, std::function<void()> action)
    : UILabel(frame, std::move(title), 18.0, TITLE_COLOR), mAction(std::move(action)) {
    setBackgroundColor(BUTTON_COLOR);
    // The listener is registered on the button itself, so clicks on its children reach it too,
    // since the label's text field takes no mouse input.
    addEventListener(NativeMouseEvent::CLICK, NativeListener::member(this, &UIButton::onClick));
}

void UIButton::onClick(NativeEvent& event) {
    event.stopPropagation();
    if (mAction) mAction();
}

}  // namespace platform
