#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {

class LeaderboardViewController;

// The stand-in leaderboard service. It is supported where the runtime reports iOS (the iPhone and
// iPad profiles). The local player is signed out when the process starts; authenticate() signs in
// and answers with a GameCenterAuthenticationEvent on a later turn of the main loop:
// "playerAuthenticated", or "playerNotAuthenticated" while a test refuses sign-in. Scores of a
// signed-in player are kept by LeaderboardStore (one default leaderboard; categories and contexts
// are accepted and have no meaning); showLeaderboardView covers the window with the best scores
// until its "Done" button is pressed. Main thread only.
class GameCenterController : public NativeEventDispatcher, public std::enable_shared_from_this<GameCenterController> {
public:
    static bool isSupported();

    GameCenterController() = default;
    ~GameCenterController() override;

    // Whether the local player is signed in.
    bool authenticated() const noexcept;
    void authenticate();
    void showLeaderboardView(const std::optional<std::string>& category = std::nullopt);
    // A score of a player who is not signed in is traced and dropped.
    void submitScore(int score, const std::optional<std::string>& category = std::nullopt, std::int64_t context = 0);

    // The local player signs out (a new process starts signed out too).
    static void signOut() noexcept;
    // Test hook: sign-in is refused (true) or accepted (false) from now on.
    static void setRefusesSignIn(bool refuses) noexcept;

private:
    void answerSignIn();
    void closeLeaderboard();

    std::shared_ptr<LeaderboardViewController> mLeaderboard;
};

}  // namespace platform
