/*
 * Builds the leaderboard page once its view loads: a title, one label per score or a placeholder
 * when there are none, and a Done button that runs the action given at construction.
 */
#include "platform/ext/LeaderboardViewController.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/ext/UIButton.h"
#include "platform/ext/UILabel.h"
#include "platform/ext/UIView.h"

namespace platform {

namespace {
constexpr std::uint32_t PAGE_COLOR = 0xFFFFFF;
constexpr double MARGIN = 12.0;
constexpr double BUTTON_WIDTH = 90.0;
constexpr double BUTTON_HEIGHT = 36.0;
constexpr double TITLE_TOP = 60.0;
constexpr double LINE_HEIGHT = 40.0;
}  // namespace

LeaderboardViewController::LeaderboardViewController(std::vector<int> scores, std::function<void()> onDone)
    : mScores(std::move(scores)), mOnDone(std::move(onDone)) {}

void LeaderboardViewController::viewDidLoad() {
    const std::shared_ptr<UIView>& page = view();
    const double width = page->frame().width;
    page->setBackgroundColor(PAGE_COLOR);
    page->addSubview(std::make_shared<UILabel>(Rectangle(0.0, TITLE_TOP, width, LINE_HEIGHT), "Leaderboard", 26.0));
    // Rows start one and a half lines below the title's top: title at 60, first row at 120, then
    // 160, 200 and so on.
    double top = TITLE_TOP + 1.5 * LINE_HEIGHT;
    if (mScores.empty()) {
        page->addSubview(std::make_shared<UILabel>(Rectangle(0.0, top, width, LINE_HEIGHT), "No scores yet", 20.0));
    }
    for (std::size_t rank = 0; rank < mScores.size(); ++rank, top += LINE_HEIGHT) {
        // Ranks count from one, e.g. "1.   950" for the top score.
        const std::string line = std::to_string(rank + 1) + ".   " + std::to_string(mScores[rank]);
        page->addSubview(std::make_shared<UILabel>(Rectangle(0.0, top, width, LINE_HEIGHT), line, 20.0));
    }
    // The button sits MARGIN from the top-right corner; for a width of 320 its left edge is 320 -
    // 90 - 12 = 218.
    page->addSubview(std::make_shared<UIButton>(Rectangle(width - BUTTON_WIDTH - MARGIN, MARGIN, BUTTON_WIDTH, BUTTON_HEIGHT),
                                                "Done", [weak = weak_from_this()] {
                                                    // The button does not keep the page alive; a press
                                                    // after the page is gone does nothing.
                                                    if (const auto self = weak.lock()) {
                                                        static_cast<LeaderboardViewController&>(*self).mOnDone();
                                                    }
                                                }));
}

}  // namespace platform
