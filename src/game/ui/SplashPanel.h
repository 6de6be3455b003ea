#pragma once

#include <memory>
#include <string_view>

#include "toolkit/boards/YoltCook.h"
#include "toolkit/widgets/YoltButton.h"

namespace vovuvuzo {
class Image;
}  // namespace vovuvuzo

namespace game {

// The title screen: background, the game's title and the start button, filled from the board
// "SplashPanel". Its owner routes the start button by touch target.
class SplashPanel : public yolt::YoltCook {
public:
    SplashPanel();

    std::shared_ptr<vovuvuzo::Image> bg;
    // Its pivot is the middle of its top edge.
    std::shared_ptr<vovuvuzo::Image> title;
    std::shared_ptr<yolt::YoltButton> btn_start;

    std::string_view className() const noexcept override { return "SplashPanel"; }

protected:
    const yolt::BoardFieldTable& boardFields() const override;
};

}  // namespace game
