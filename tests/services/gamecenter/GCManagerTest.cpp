#include "services/gamecenter/GCManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/log/yxlog.h"
#include "platform/display/TextField.h"
#include "platform/ext/GameCenterController.h"
#include "platform/ext/LeaderboardStore.h"
#include "platform/ext/UIWindow.h"
#include "platform/util/Error.h"
#include "support/StandInScreen.h"
#include "support/TemporaryStorage.h"

namespace {

using platform::GameCenterController;
using services::GCManager;
using Lines = std::vector<std::string>;

// A signed-out player on a stand-in iPhone, scores in a fresh storage directory, and the
// on-screen log read line by line.
class GCManagerTest : public ::testing::Test {
protected:
    GCManagerTest() {
        GameCenterController::signOut();
        GameCenterController::setRefusesSignIn(false);
        diagnostics::setYxlogField(logField);
    }
    ~GCManagerTest() override {
        GCManager::reset();
        GameCenterController::signOut();
        GameCenterController::setRefusesSignIn(false);
        diagnostics::setYxlogField(nullptr);
    }

    // The on-screen log lines written since the last call.
    Lines newLines() {
        // Runs pending screen turns first, so lines written by callbacks are in the field before
        // it is read. Clearing the field afterwards makes each call return only new lines.
        screen.turns();
        Lines lines;
        std::istringstream text(logField->text());
        for (std::string line; std::getline(text, line);) {
            if (!line.empty()) lines.push_back(line);
        }
        logField->setText("");
        return lines;
    }
    // The leaderboard page shown in the window, or null.
    std::shared_ptr<platform::UIView> shownLeaderboard() const {
        const auto views = platform::UIWindow::keyWindow()->subviews();
        // Takes the key window's last subview as the leaderboard page; an empty window means
        // nothing is shown.
        return views.empty() ? nullptr : views.back();
    }

    testsupport::TemporaryStorage storage;
    testsupport::StandInScreen screen;
    std::shared_ptr<platform::TextField> logField = std::make_shared<platform::TextField>();
};

TEST_F(GCManagerTest, GetInstanceBeforeInitIsAnErrorWithoutMessage) {
    try {
        GCManager::getInstance();
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "");
    }
}

// The first init logs the full sign-in sequence and ends authenticated. A second init with the
// player already signed in logs only OK.
TEST_F(GCManagerTest, ASignedOutPlayerIsSignedInAndASignedInOneIsOnlyReported) {
    GCManager::init();
    EXPECT_EQ(newLines(), (Lines{"[GCManager]isAuth = false;", "[GCManager]start ane_gc.authenticate()",
                                 "[GCManager]end ane_gc.authenticate()", "[GCManager]----------OK!",
                                 "[GCManager]onAuth isAuth = true;"}));
    EXPECT_TRUE(GCManager::getInstance().authenticated());

    GCManager::init();
    EXPECT_EQ(newLines(), Lines{"[GCManager]----------OK!"});
    EXPECT_TRUE(GCManager::getInstance().authenticated());
}

// The 50 is submitted before the sign-in turn has run, so only 70 reaches the store. The newLines
// call in between runs that turn and discards its lines.
TEST_F(GCManagerTest, AScoreBeforeSignInIsDroppedAndOneAfterItIsKept) {
    GCManager::init();
    GCManager::getInstance().submitScore(50);
    newLines();
    GCManager::getInstance().submitScore(70);
    EXPECT_EQ(newLines(), (Lines{"[GCManager]start ane_gc.submitScore(val)", "[GCManager]end ane_gc.submitScore(val)"}));
    EXPECT_EQ(platform::LeaderboardStore::read(), std::vector<int>{70});
}

// While sign-in is refused, a press shows nothing. Once it is allowed, the next press only signs
// in and a third press opens the page; the tap at (318, 30) hits its Done button.
TEST_F(GCManagerTest, ARefusedSignInIsTriedAgainByTheLeaderboardButtonAndTheNextPressShowsIt) {
    GameCenterController::setRefusesSignIn(true);
    GCManager::init();
    EXPECT_EQ(newLines().back(), "[GCManager]playerNotAuthenticated");
    GCManager::getInstance().showLeaderboard();
    EXPECT_EQ(newLines(), Lines{"[GCManager]playerNotAuthenticated"});
    EXPECT_EQ(shownLeaderboard(), nullptr);

    GameCenterController::setRefusesSignIn(false);
    GCManager::getInstance().showLeaderboard();
    EXPECT_EQ(newLines(), Lines{"[GCManager]onAuth isAuth = true;"});
    EXPECT_EQ(shownLeaderboard(), nullptr) << "signing in shows nothing yet";
    EXPECT_TRUE(GCManager::getInstance().authenticated());

    GCManager::getInstance().showLeaderboard();
    EXPECT_EQ(newLines(), (Lines{"[GCManager]start ane_gc.showLeaderboardView();",
                                 "[GCManager]end ane_gc.showLeaderboardView();"}));
    EXPECT_NE(shownLeaderboard(), nullptr);
    screen.tap(318, 30);
    screen.turns();
    EXPECT_EQ(shownLeaderboard(), nullptr) << "Done closes the leaderboard";
}

// Submits 10 through 120, then restarts the manager. The store keeps only the best ten in
// descending order, so 10 and 20 drop out.
TEST_F(GCManagerTest, ScoresAreKeptAcrossRestartsAndTheBestTenAreListed) {
    GCManager::init();
    newLines();
    for (int score = 1; score <= 12; ++score) GCManager::getInstance().submitScore(score * 10);
    GCManager::reset();

    GCManager::init();
    GCManager::getInstance().showLeaderboard();
    screen.turns();
    EXPECT_NE(shownLeaderboard(), nullptr);
    EXPECT_EQ(platform::LeaderboardStore::read(), (std::vector<int>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
}

}  // namespace
