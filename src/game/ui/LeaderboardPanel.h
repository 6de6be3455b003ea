#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/save/BestRuns.h"
#include "toolkit/boards/YoltCook.h"

namespace vovuvuzo {
class Image;
class Quad;
}  // namespace vovuvuzo

namespace yolt {
class YoltButton;
class YoltTextfield;
}  // namespace yolt

namespace game {

// The best finished runs of this machine, drawn by the game over a dark veil: a card with the
// title, one row per run (its rank, its score in the score font and the day it ended, localised),
// the latest run's row highlighted, or a line saying there is no run yet; a close button below.
// Shown over the end panel, the card covers the end panel's own card with its title and restart
// button, so nothing of the end panel shows above it, and the end panel's tray of buttons shows
// whole below it, dimmed.
// It reads no board. Nothing on the card but the close button takes a touch for its own, so a
// touch that ends on the veil is one outside the card; the owner closes the panel for the veil and
// the close button, and calls refresh before each showing. Built once and reused.
class LeaderboardPanel : public yolt::YoltCook {
public:
    struct Row {
        std::shared_ptr<yolt::YoltTextfield> rank;
        std::shared_ptr<yolt::YoltTextfield> score;
        std::shared_ptr<yolt::YoltTextfield> date;
    };

    LeaderboardPanel();

    // Shows these runs, best first (at most BestRuns::CAPACITY), in the words of the Chinese locale
    // or of the English one.
    void refresh(const std::vector<services::BestRuns::Run>& runs, bool chinese);
    // The day as the rows show it: "2026年12月16日" in Chinese, "16 Dec 2026" in English (local time).
    static std::string dateText(const platform::Date& date, bool chinese);

    // Black at alpha 0.7 over the stage rectangle, below the card.
    std::shared_ptr<vovuvuzo::Quad> veil;
    std::shared_ptr<vovuvuzo::Image> card;
    std::shared_ptr<vovuvuzo::Image> title;
    // Shown instead of the rows while there is no run.
    std::shared_ptr<vovuvuzo::Image> empty;
    // Behind the latest run's row; hidden when that run is not among the rows.
    std::shared_ptr<vovuvuzo::Quad> latestMark;
    std::array<Row, services::BestRuns::CAPACITY> rows;
    std::shared_ptr<yolt::YoltButton> btn_close;

    std::string_view className() const noexcept override { return "LeaderboardPanel"; }

private:
    void addRows();
};

}  // namespace game
