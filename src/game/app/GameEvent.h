#pragma once

#include <string_view>

namespace game {

// The game's event types, each valued as its own name, raised with dispatchEventWith.
class GameEvent {
public:
    static constexpr std::string_view E_GAME_START = "E_GAME_START";
    // The run is over: raised by the play screen when the count-down after a hit ends, and by the
    // run state at the end of the run.
    static constexpr std::string_view E_GAME_END = "E_GAME_END";
    // The character touched an obstacle.
    static constexpr std::string_view E_GAME_JUST_HIT = "E_GAME_JUST_HIT";
    static constexpr std::string_view E_GAME_RESTART = "E_GAME_RESTART";
    static constexpr std::string_view E_GAME_BACK_TO_TITILE = "E_GAME_BACK_TO_TITILE";
    // An obstacle was passed (after E_GAME_CHECKPOINT when both are raised).
    static constexpr std::string_view E_GAME_PASS_BLOCK = "E_GAME_PASS_BLOCK";
    static constexpr std::string_view E_GAME_TO_NEW_GROUP = "E_GAME_TO_NEW_GROUP";
    static constexpr std::string_view E_GAME_HIDE_TIP = "E_GAME_HIDE_TIP";
    static constexpr std::string_view E_GAME_SHOW_TIP = "E_GAME_SHOW_TIP";
    // The score reached a tier's save point.
    static constexpr std::string_view E_GAME_CHECKPOINT = "E_GAME_CHECKPOINT";

    GameEvent() = delete;
};

}  // namespace game
