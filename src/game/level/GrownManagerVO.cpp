/*
 * Keeps one process-wide GrownManagerVO behind a function-local static pointer. init replaces it,
 * getInstance may return null, and required() throws until init has run. The counts are stored as
 * "exp_<type>" parameters of the WolpVO base.
 */
#include "game/level/GrownManagerVO.h"

#include <algorithm>
#include <string>

#include "game/level/GrownVO.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace game {

namespace {

std::shared_ptr<GrownManagerVO>& instance() {
    static std::shared_ptr<GrownManagerVO> vo;
    return vo;
}

std::string expKey(int type) { return "exp_" + std::to_string(type); }

}  // namespace

std::shared_ptr<GrownManagerVO> GrownManagerVO::init(const platform::Value& data) {
    // Nullish data is replaced by all six counts at 0, so a fresh player reads 0 for every tier.
    const platform::Value used =
        data.isNullish() ? platform::Value::object({{"exp_1", 0}, {"exp_2", 0}, {"exp_3", 0}, {"exp_4", 0},
                                                    {"exp_5", 0}, {"exp_6", 0}})
                         : data;
    instance() = make<GrownManagerVO>(used);
    return instance();
}

const std::shared_ptr<GrownManagerVO>& GrownManagerVO::getInstance() noexcept { return instance(); }

GrownManagerVO& GrownManagerVO::required() {
    if (!instance()) throw platform::IllegalOperationError("[GrownManagerVO] do first: GrownManagerVO.init(*)");
    return *instance();
}

void GrownManagerVO::resetForTesting() noexcept { instance().reset(); }

GrownManagerVO::GrownManagerVO(platform::Value data) : WolpVO(std::string(NAME), std::move(data)) {}

int GrownManagerVO::getExp(int type) const { return getParam(expKey(type)).toInt(); }

void GrownManagerVO::addExp(int type) {
    // The saturating add keeps the addition from overflowing, and EXP_MAX caps the count at 9999.
    setParam(expKey(type), std::min(EXP_MAX, platform::addSaturated(getExp(type), 1)));
}

double GrownManagerVO::getDifficulty(int partNO) const {
    // Part n is judged by score n * 10 + 1, so part 3 uses 31. From part 4 on the score is above
    // 39, so GrownVO's constructor reads the counts and init must have run.
    const GrownVO tier(platform::toInt32(partNO * 10.0 + 1.0), 0);
    switch (tier.type()) {
        case 3:
            return 0.3;
        case 4:
            return 0.6;
        case 5:
        case 6:
            return 1.0;
        default:
            return 0.0;
    }
}

bool GrownManagerVO::isMaster() const { return getExp(5) > 0 || getExp(6) > 0; }

}  // namespace game
