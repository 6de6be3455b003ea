/*
 * Simulates sign-in and a leaderboard over player state shared by every controller in the process.
 * authenticate defers answerSignIn to a later main-loop turn, which dispatches the result event.
 * submitScore stores scores through LeaderboardStore only while signed in. showLeaderboardView
 * presents one page of stored scores, which its Done action or the controller's destruction
 * closes.
 */
#include "platform/ext/GameCenterController.h"

#include "platform/app/MainLoop.h"
#include "platform/app/Trace.h"
#include "platform/ext/GameCenterAuthenticationEvent.h"
#include "platform/ext/LeaderboardStore.h"
#include "platform/ext/LeaderboardViewController.h"
#include "platform/ext/UIWindow.h"
#include "platform/system/Capabilities.h"

namespace platform {

namespace {

// One record for the whole process, so signOut and setRefusesSignIn affect every controller.
struct LocalPlayer {
    bool signedIn = false;
    bool refusesSignIn = false;
};

LocalPlayer& localPlayer() {
    static LocalPlayer player;
    return player;
}

}  // namespace

bool GameCenterController::isSupported() { return Capabilities::version().starts_with("IOS"); }

GameCenterController::~GameCenterController() { closeLeaderboard(); }

bool GameCenterController::authenticated() const noexcept { return localPlayer().signedIn; }

void GameCenterController::authenticate() {
    MainLoop::post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->answerSignIn();
    });
}

void GameCenterController::answerSignIn() {
    LocalPlayer& player = localPlayer();
    // Refusal only blocks a new sign-in: a player already signed in stays signed in and still gets
    // playerAuthenticated.
    if (!player.refusesSignIn) player.signedIn = true;
    GameCenterAuthenticationEvent event(player.signedIn ? GameCenterAuthenticationEvent::PLAYER_AUTHENTICATED
                                                        : GameCenterAuthenticationEvent::PLAYER_NOT_AUTHENTICATED);
    dispatchEvent(event);
}

void GameCenterController::showLeaderboardView(const std::optional<std::string>& /*category*/) {
    // At most one page at a time; the scores are read once here and the page does not refresh.
    if (mLeaderboard) return;
    mLeaderboard = std::make_shared<LeaderboardViewController>(LeaderboardStore::read(), [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->closeLeaderboard();
    });
    UIWindow::keyWindow()->rootViewController()->presentViewController(mLeaderboard);
}

void GameCenterController::closeLeaderboard() {
    if (!mLeaderboard) return;
    const auto& root = UIWindow::keyWindow()->rootViewController();
    // Dismissed only if it is still the presented controller; the reference is dropped either way.
    if (root->presentedViewController() == mLeaderboard) root->dismissViewController();
    mLeaderboard.reset();
}

void GameCenterController::submitScore(int score, const std::optional<std::string>& /*category*/,
                                       std::int64_t /*context*/) {
    if (!localPlayer().signedIn) {
        // The category and context are never used, so only the score appears, e.g. "the score 42
        // was dropped".
        trace("[Leaderboard] the score " + std::to_string(score) + " was dropped: the player is not signed in");
        return;
    }
    LeaderboardStore::add(score);
}

void GameCenterController::signOut() noexcept { localPlayer().signedIn = false; }

void GameCenterController::setRefusesSignIn(bool refuses) noexcept { localPlayer().refusesSignIn = refuses; }

}  // namespace platform
