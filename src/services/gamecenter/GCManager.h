#pragma once

#include <memory>
#include <string>

#include "platform/util/LifetimeTracked.h"

namespace platform {
class GameCenterController;
class NativeEvent;
}  // namespace platform

namespace services {

// Connects the game to the leaderboard service: signs the player in when made, shows the default
// leaderboard (or, while signed out, starts signing in again) and submits new best scores of a
// signed-in player; a score submitted while signed out is dropped. Where the service is not
// supported every operation does nothing. Each step is written to the on-screen log with the
// prefix "[GCManager]". Built by init at start-up. Main thread only.
class GCManager : public platform::LifetimeTracked {
public:
    // Makes the manager (replacing any earlier one), which signs in.
    static void init();
    // Error with an empty message before init.
    static GCManager& getInstance();
    // Forgets the manager, as before init (the services' shutdown, tests).
    static void reset() noexcept;

    void showLeaderboard();
    void submitScore(int val);

    bool authenticated() const noexcept { return isAuth; }

private:
    GCManager();

    void onAuth(platform::NativeEvent& event);
    void log(const std::string& text) const;

    std::shared_ptr<platform::GameCenterController> ane_gc;
    bool isAuth = false;

    static std::unique_ptr<GCManager> instance;
};

}  // namespace services
