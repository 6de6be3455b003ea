#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// The answer of the stand-in leaderboard service to a sign-in (GameCenterController::authenticate).
class GameCenterAuthenticationEvent : public NativeEvent {
public:
    static constexpr const char* PLAYER_AUTHENTICATED = "playerAuthenticated";
    static constexpr const char* PLAYER_NOT_AUTHENTICATED = "playerNotAuthenticated";

    explicit GameCenterAuthenticationEvent(std::string type) : NativeEvent(std::move(type)) {}
};

}  // namespace platform
