#pragma once

#include <memory>
#include <string_view>

#include "toolkit/boards/YoltCook.h"
#include "toolkit/widgets/YoltTextfield.h"

namespace vovuvuzo {
class Quad;
}  // namespace vovuvuzo

namespace game {

// The player's statistics over a dark veil, filled from the board "QgroupPanel". Its texts take no
// touches, so a touch anywhere on the panel has the veil as its target; the owner closes the panel
// for that target.
class QgroupPanel : public yolt::YoltCook {
public:
    QgroupPanel();

    // Writes the statistics of the player record and the tier counts into tf2: nine lines of a
    // label and a number (games, total, average, then the counts of tiers 1 to 6; the last label
    // stays hidden until tier 6 has been counted).
    void refresh();

    // Black at alpha 0.8 over the stage rectangle, below everything from the board.
    std::shared_ptr<vovuvuzo::Quad> blackQuad;
    std::shared_ptr<yolt::YoltTextfield> tf1;
    std::shared_ptr<yolt::YoltTextfield> tf2;
    std::shared_ptr<yolt::YoltTextfield> tf3;

    std::string_view className() const noexcept override { return "QgroupPanel"; }

protected:
    const yolt::BoardFieldTable& boardFields() const override;
};

}  // namespace game
