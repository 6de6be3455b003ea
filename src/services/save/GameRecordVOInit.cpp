/*
 * Builds the first-start record. It holds no "mGUID", so GameRecordVO's update creates one the
 * first time it runs.
 */
#include "services/save/GameRecordVOInit.h"

namespace services {

platform::Value GameRecordVOInit::data() {
    return platform::Value::object({
        {"isFirstTime", true},
        {"version", "1.0.0"},
        {"bestScore", 0},
        {"bestScoreToday", 0},
        {"lastScore", 0},
        {"lastPlayDate", 0},
        {"playTime", 0},
        {"totalScore", 0},
        {"isRate", false},
        {"location", "en"},
    });
}

}  // namespace services
