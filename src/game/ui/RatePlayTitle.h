#pragma once

#include <memory>
#include <string_view>

#include "toolkit/boards/YoltCook.h"
#include "toolkit/widgets/YoltImage.h"

namespace game {

// The tier reached in a run, as the end panel shows it: a fixed label whose right edge and the
// tier's name whose left edge meet at the widget's position, so a wider name grows to the right
// and the label never moves. Filled from the board "RatePlayTitle".
class RatePlayTitle : public yolt::YoltCook {
public:
    RatePlayTitle();

    // Shows the name of tier `data` (1 to 6, converted as the runtime converts to an integer), the frame of
    // that number of "GameEndPanel_rate_play_name"; the previous name image is disposed.
    void update(const platform::Value& data) override;

    std::shared_ptr<yolt::YoltImage> label;
    std::shared_ptr<yolt::YoltImage> title;

    std::string_view className() const noexcept override { return "RatePlayTitle"; }

protected:
    const yolt::BoardFieldTable& boardFields() const override;
};

}  // namespace game
