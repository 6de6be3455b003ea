#pragma once

#include <functional>
#include <vector>

#include "platform/ext/UIViewController.h"

namespace platform {

// The stand-in leaderboard's page: the best scores, one numbered line each, and a "Done" button
// that runs the done action.
class LeaderboardViewController : public UIViewController {
public:
    LeaderboardViewController(std::vector<int> scores, std::function<void()> onDone);

    const std::vector<int>& scores() const noexcept { return mScores; }

protected:
    void viewDidLoad() override;

private:
    std::vector<int> mScores;
    std::function<void()> mOnDone;
};

}  // namespace platform
