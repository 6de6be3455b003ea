#pragma once

#include <string_view>

#include "toolkit/widgets/YoltButton.h"

namespace game {

// The end panel's rate button: a plain button with the background "BtnRate_BG" and the title
// "BtnRate_Name", laid out by the board "BtnRate". What a touch on it does is up to its owner.
class BtnRate : public yolt::YoltButton {
public:
    BtnRate();

    std::string_view className() const noexcept override { return "BtnRate"; }

protected:
    const yolt::BoardFieldTable& boardFields() const override;
};

}  // namespace game
