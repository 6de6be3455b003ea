#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

namespace diagnostics {

// A text label that acts as a button of the log console: it shows the hand cursor and takes the
// pointer for its label, so a click always lands on the button, which the console knows by its
// name. It also collects the texts of the input fields tied to it, by field number.
class TrButton : public platform::Sprite {
public:
    TrButton(const std::string& name, const std::string& label, double top = 0);

    // Draws a rectangle of the colour (alpha 0.8) behind the label, over what was drawn before,
    // and turns the label #EEEEEE.
    void setColor(std::uint32_t color);
    // From now on every change of the field stores its whole text under the index.
    void setInputTF(int index, const std::shared_ptr<platform::TextField>& field);

    const std::shared_ptr<platform::TextField>& tf_label() const noexcept { return mLabel; }
    // The texts of the edited fields by index; an entry exists only once its field was edited,
    // so the length is one past the highest edited field.
    const std::vector<std::optional<std::string>>& inputArr() const noexcept { return mInputArr; }

private:
    std::shared_ptr<platform::TextField> mLabel;
    std::vector<std::optional<std::string>> mInputArr;
};

}  // namespace diagnostics
