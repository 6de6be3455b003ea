#include "services/ranking/YxHome.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "config/app/Vorn.h"
#include "diagnostics/log/yxlog.h"
#include "platform/app/Trace.h"
#include "platform/net/URLLoader.h"
#include "platform/system/Settings.h"
#include "platform/util/Error.h"
#include "platform/util/Json.h"
#include "platform/util/NumberConversion.h"
#include "services/analytics/FormPost.h"
#include "services/analytics/GA.h"
#include "services/save/GameServerVO.h"

namespace services {

namespace {

using NativeListener = platform::URLLoader::NativeListener;

std::optional<int> portNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1 || number > 65535) return std::nullopt;
    return number;
}

}  // namespace

std::unique_ptr<YxHome> YxHome::instance;

YxHome& YxHome::getInstance() {
    if (!instance) instance.reset(new YxHome());
    return *instance;
}

void YxHome::reset() noexcept { instance.reset(); }

std::string YxHome::port() {
    const std::optional<std::string> setting = platform::Settings::get("ranking_port");
    if (!setting) return ":" + std::to_string(DEFAULT_PORT);
    if (const std::optional<int> number = portNumber(*setting)) return ":" + std::to_string(*number);
    platform::trace("[Yxhome] the setting ranking_port is not a port number: " + *setting);
    return ":" + std::to_string(DEFAULT_PORT);
}

std::string YxHome::url() const {
    return platform::Settings::get(config::Vorn::isConnectLocal ? "ranking_dev_url" : "ranking_url").value_or("");
}

void YxHome::init(std::string id) {
    uv.clear();
    userID = std::move(id);
    local_language = GA::generateLocalLanguage();
}

void YxHome::addScore(int score) {
    resetUV();
    uv.set("record", std::to_string(score));
    finalUrl = url() + port() + std::string(ADD_RANK);
    getData();
}

void YxHome::regeistUser() {
    resetUV();
    uv.set("location", local_language);
    finalUrl = url() + port() + std::string(ADD_USER);
    getData();
}

void YxHome::resetUV() {
    uv.clear();
    uv.set("userID", userID);
}

void YxHome::getData() {
    if (url().empty()) return;
    if (const auto loader = FormPost::send(finalUrl, uv, REPLY_LIMIT)) {
        loader->addEventListener(platform::URLLoader::COMPLETE, NativeListener::member(this, &YxHome::handle_receive));
    }
}

// Code 1 carries settings to take over; code 2 carries counters ("zero_num", "one_more_num")
// that the game does not use; other codes carry nothing.
void YxHome::handle_receive(platform::NativeEvent& event) {
    const auto* loader = dynamic_cast<const platform::URLLoader*>(event.target());
    if (!loader) return;
    platform::Value reply;
    try {
        reply = platform::Json::parse(loader->text());
    } catch (const platform::Error&) {
    }
    if (!reply.isObject()) {
        platform::trace("[Yxhome] reply dropped: not a JSON object");
        return;
    }
    const platform::ValueObject& data = reply.asObject();
    if (platform::toInt32(data.get("code").toNumber()) == 1) takeOver(data);
}

// Only a newer version of the stored settings is taken, and only into the stored settings: each
// member whose key they hold and whose value is a finite number, clamped to what the game can
// use; the reply's own version is stored with them, so the same reply is not taken twice. A
// version that the settings could not store exactly drops the reply.
void YxHome::takeOver(const platform::ValueObject& reply) {
    const std::shared_ptr<GameServerVO> settings = GameServerVO::getInstance();
    const platform::Value& version = reply.get("server_version");
    if (!settings || version.isNullish()) return;
    if (!version.isNumber() || !GameServerVO::isVersion(version.toNumber())) {
        platform::trace("[Yxhome] reply dropped: \"server_version\" is not a whole number from 0 to " +
                        std::to_string(GameServerVO::MAX_VERSION));
        return;
    }
    const double number = version.toNumber();
    if (number == 0.0 || !(number > settings->server_version())) return;
    platform::ValueObject accepted;
    for (const auto& [key, value] : reply.properties()) {
        if (key == WolpVO::MARK || !settings->isExist(key)) continue;
        if (!value.isNumber() || !std::isfinite(value.toNumber())) {
            platform::trace("[Yxhome] setting \"" + key + "\" dropped: not a finite number");
            continue;
        }
        accepted.set(key, GameServerVO::withinBounds(key, value.toNumber()));
    }
    settings->updateFromServer(platform::Value(std::move(accepted)));
    diagnostics::yxlog("[Yxhome] new game params!");
}

}  // namespace services
