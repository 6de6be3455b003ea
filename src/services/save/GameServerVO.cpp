/*
 * Keeps the server settings as params of the base value object and reads them back bounded. Each
 * getter turns the stored number into a 32-bit integer only after the checks of isVersion or
 * withinBounds. updateFromServer overwrites only keys that are already present, so the keys in the
 * loaded object decide which settings can change.
 */
#include "services/save/GameServerVO.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/util/NumberConversion.h"

#include "services/save/GameServerVOInit.h"

namespace services {

namespace {

std::shared_ptr<GameServerVO>& instance() {
    static std::shared_ptr<GameServerVO> vo;
    return vo;
}

}  // namespace

std::shared_ptr<GameServerVO> GameServerVO::init(const platform::Value& data) {
    instance() = make<GameServerVO>(data.isNullish() ? GameServerVOInit::data() : data);
    return instance();
}

const std::shared_ptr<GameServerVO>& GameServerVO::getInstance() noexcept { return instance(); }

GameServerVO::GameServerVO(platform::Value data) : WolpVO(std::string(NAME), std::move(data)) {}

bool GameServerVO::isVersion(double number) noexcept {
    // A fraction or a value beyond the int32 range fails, for example 3.5 or 3e9. NaN fails every
    // comparison, so it fails too.
    return number >= 0.0 && number <= MAX_VERSION && std::trunc(number) == number;
}

int GameServerVO::server_version() const {
    const double stored = getParam("server_version").toNumber();
    // An unusable version reads as 0, the same value as in the defaults.
    return isVersion(stored) ? static_cast<int>(stored) : 0;
}

double GameServerVO::withinBounds(std::string_view key, double value) {
    // The upper bound is the largest 32-bit integer, the most that the getter's conversion can
    // hold.
    if (key == "inter_interval") return std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    if (key == "game_global_factor") return std::clamp(value, MIN_GLOBAL_FACTOR, MAX_GLOBAL_FACTOR);
    return value;
}

int GameServerVO::inter_interval() const {
    return platform::toInt32(withinBounds("inter_interval", getParam("inter_interval").toNumber()));
}

int GameServerVO::game_global_factor() const {
    const double stored = getParam("game_global_factor").toNumber();
    // Only factors above 0 are bounded, so 20 reads 50 and 400 reads 300. A value of -5 stays -5,
    // and NaN also skips the bounds.
    return platform::toInt32(stored > 0 ? withinBounds("game_global_factor", stored) : stored);
}

void GameServerVO::updateFromServer(const platform::Value& data) {
    if (!data.isObject()) return;
    for (const auto& [key, value] : data.asObject().properties()) {
        // Values are stored as given, with no bounds applied; the getters bound them only on
        // reading, so an out-of-range value stays in the record.
        if (isExist(key)) setParam(key, value);
    }
}

}  // namespace services
