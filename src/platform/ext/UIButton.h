#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ext/UILabel.h"

namespace platform {

// A labelled view that runs its action when tapped (a click on the native display list: the finger
// or mouse goes down and up on it). The tap goes no further than the button.
class UIButton : public UILabel {
public:
    UIButton(const Rectangle& frame, std::string title, std::function<void()> action);

private:
    void onClick(NativeEvent& event);

    std::function<void()> mAction;
};

}  // namespace platform
