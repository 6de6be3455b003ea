#include "services/save/GameServerVO.h"

#include <cmath>
#include <string>
#include <utility>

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
    return number >= 0.0 && number <= MAX_VERSION && std::trunc(number) == number;
}

int GameServerVO::server_version() const {
    const double stored = getParam("server_version").toNumber();
    return isVersion(stored) ? static_cast<int>(stored) : 0;
}

int GameServerVO::inter_interval() const { return getParam("inter_interval").toInt(); }

int GameServerVO::game_global_factor() const { return getParam("game_global_factor").toInt(); }

void GameServerVO::updateFromServer(const platform::Value& data) {
    if (!data.isObject()) return;
    for (const auto& [key, value] : data.asObject().properties()) {
        if (isExist(key)) setParam(key, value);
    }
}

}  // namespace services
