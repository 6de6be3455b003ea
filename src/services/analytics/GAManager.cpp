/*
 * Keeps the single analytics manager. It owns a GA client and turns game milestones into event
 * hits, whose category gets a tester or core suffix from getAddCategory. Every hit goes through
 * the private addEvent, which does nothing while the client is missing.
 */
#include "services/analytics/GAManager.h"

#include <algorithm>
#include <utility>

#include "diagnostics/log/yxlog.h"
#include "platform/system/Capabilities.h"
#include "platform/util/Error.h"
#include "services/ranking/YxHome.h"

namespace services {

std::unique_ptr<GAManager> GAManager::instance;

GAManager::GAManager(bool isTester, bool isCoreUser, std::string userID)
    : isTester(isTester), isCoreUser(isCoreUser), userID(std::move(userID)) {}

void GAManager::init(std::string gaId, std::string appName, bool isTester, bool isCoreUser, std::string userID) {
    // userID is copied into the manager here because it is moved into the client on the next line.
    instance.reset(new GAManager(isTester, isCoreUser, userID));
    instance->ga = std::make_unique<GA>(std::move(gaId), std::move(appName), std::move(userID));
    // setSecure(false) reads the settings again and switches the client to the ga_url endpoint.
    instance->ga->setSecure(false);
    instance->ga->setDebug(platform::Capabilities::isDebugger());
    diagnostics::yxlog("[ane]GAManager----------OK!");
}

GAManager& GAManager::getInstance() {
    if (!instance) throw platform::Error("");
    return *instance;
}

void GAManager::reset() noexcept { instance.reset(); }

void GAManager::addPlayInstance(int playCount, int score, int totalScore) {
    // Returning on a non-positive count also guards the division by playCount below and skips the
    // ranking post.
    if (!ga || playCount <= 0) return;
    const std::string category = getAddCategory();
    const std::string count = std::to_string(playCount);
    addEvent("playTime", "Times-" + count, 1, "record" + category);
    addEvent("score", "Score-" + std::to_string(score), 1, "record" + category);
    // Example: the tenth run with a total of 4500 sends action "NO_10" and label "Ave.Score-450";
    // integer division truncates, so 4505 also gives 450. A count such as 11 is not in
    // METRIC_AVE_ARR and sends no average.
    if (std::find(METRIC_AVE_ARR.begin(), METRIC_AVE_ARR.end(), playCount) != METRIC_AVE_ARR.end()) {
        addEvent("NO_" + count, "Ave.Score-" + std::to_string(totalScore / playCount), 1, "metric" + category);
    }
    // YxHome::getInstance builds the ranking client on first use, so this post needs no earlier
    // init of it.
    YxHome::getInstance().addScore(score);
}

void GAManager::addBestScoreRecord(int playCount, int best) {
    // Here playCount is the hit's value and is not checked, unlike in addPlayInstance.
    addEvent("bestScore", "Best-" + std::to_string(best), playCount, "record" + getAddCategory());
}

void GAManager::addRate(bool isYes) { addEvent("rate", isYes ? "yes" : "no", 1, "function" + getAddCategory()); }

void GAManager::addOpenGC() { addEvent("openGameCenter", "", 1, "function" + getAddCategory()); }

std::string GAManager::getAddCategory() const {
    if (isTester) return "*** test ***";
    if (isCoreUser) return "*** core ***";
    return "";
}

void GAManager::addEvent(const std::string& action, const std::string& label, int value, const std::string& category) {
    if (ga) ga->addEvent(action, label, value, category);
}

}  // namespace services
