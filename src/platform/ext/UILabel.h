#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ext/UIView.h"

namespace platform {

class TextField;

// A view that shows one line of text, centred in its frame. The text takes no touches of its own:
// they go to the label (or through it, when it is not interactive).
class UILabel : public UIView {
public:
    UILabel(const Rectangle& frame, std::string text, double fontSize = 16.0, std::uint32_t color = 0x000000);

    const std::string& text() const noexcept;
    void setText(std::string text);

private:
    void centreText();

    std::shared_ptr<TextField> mField;
};

}  // namespace platform
