#pragma once

#include "platform/util/Value.h"

namespace services {

// The player record of a first start.
class GameRecordVOInit {
public:
    GameRecordVOInit() = delete;

    // A new object of the defaults, every key of the record but the player id, in this order:
    // "isFirstTime" true, "version" "1.0.0", "bestScore", "bestScoreToday", "lastScore",
    // "lastPlayDate", "playTime" and "totalScore" 0, "isRate" false, "location" "en".
    static platform::Value data();
};

}  // namespace services
