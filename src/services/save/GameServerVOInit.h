#pragma once

#include "platform/util/Value.h"

namespace services {

// The stored settings of a first start.
class GameServerVOInit {
public:
    GameServerVOInit() = delete;

    // A new object of the defaults: "server_version" 0, "inter_interval" 150 (seconds between
    // interstitial ads), "game_global_factor" 120 (per cent of the game's speed).
    static platform::Value data();
};

}  // namespace services
