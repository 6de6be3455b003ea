#pragma once

#include <memory>
#include <string_view>

#include "platform/util/Value.h"
#include "services/save/WolpVO.h"

namespace game {

// The persisted tier counts: "exp_1" to "exp_6", how many runs have counted each of the six tiers
// (at most EXP_MAX). Also answers the difficulty of a level part and whether the player has reached
// one of the two highest tiers. One instance, made by init at start-up.
class GrownManagerVO : public services::WolpVO {
public:
    static constexpr std::string_view NAME = "GrownManagerVO";
    static constexpr int EXP_MAX = 9999;

    // Makes the instance over the stored data, or over all counts at 0 for null.
    static std::shared_ptr<GrownManagerVO> init(const platform::Value& data);
    // The instance; null before init.
    static const std::shared_ptr<GrownManagerVO>& getInstance() noexcept;
    // The instance; raises an error naming init when it has not run.
    static GrownManagerVO& required();
    // Forgets the instance (tests).
    static void resetForTesting() noexcept;

    explicit GrownManagerVO(platform::Value data);

    // The count of tier `type` (1 to 6); a missing count reads as 0.
    int getExp(int type) const;
    // Counts one more run for tier `type`, up to EXP_MAX.
    void addExp(int type);
    // The difficulty of level part `partNO`: 0, 0.3, 0.6 or 1.0 by the tier its first score lies in.
    double getDifficulty(int partNO) const;
    // Tier 5 or 6 has been counted at least once.
    bool isMaster() const;
};

}  // namespace game
