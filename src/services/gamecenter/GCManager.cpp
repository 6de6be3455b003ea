/*
 * Keeps the single leaderboard manager. At construction it checks platform support, then either
 * reuses an existing sign-in or listens for the outcome of a new one. isAuth, set at construction
 * or by onAuth, gates every request. ane_gc stays null where the service is unsupported, so each
 * request returns at once.
 */
#include "services/gamecenter/GCManager.h"

#include "diagnostics/log/yxlog.h"
#include "platform/ext/GameCenterAuthenticationEvent.h"
#include "platform/ext/GameCenterController.h"
#include "platform/util/Error.h"

namespace services {

using platform::GameCenterAuthenticationEvent;

std::unique_ptr<GCManager> GCManager::instance;

void GCManager::init() {
    instance.reset(new GCManager());
}

GCManager& GCManager::getInstance() {
    if (!instance) throw platform::Error("");
    return *instance;
}

void GCManager::reset() noexcept { instance.reset(); }

GCManager::GCManager() {
    if (!platform::GameCenterController::isSupported()) {
        log("not supported");
    } else {
        ane_gc = std::make_shared<platform::GameCenterController>();
        // An already signed-in player skips the listeners, so onAuth is never registered in that
        // case.
        if (ane_gc->authenticated()) {
            isAuth = true;
        } else {
            log("isAuth = false;");
            isAuth = false;
            // One listener serves both outcomes; onAuth tells them apart by event type.
            const auto listener = platform::NativeEventDispatcher::NativeListener::member(this, &GCManager::onAuth);
            ane_gc->addEventListener(GameCenterAuthenticationEvent::PLAYER_AUTHENTICATED, listener);
            ane_gc->addEventListener(GameCenterAuthenticationEvent::PLAYER_NOT_AUTHENTICATED, listener);
            log("start ane_gc.authenticate()");
            ane_gc->authenticate();
            log("end ane_gc.authenticate()");
        }
    }
    // Logged on every path, whether the service is supported or not.
    log("----------OK!");
}

void GCManager::onAuth(platform::NativeEvent& event) {
    if (event.type() == GameCenterAuthenticationEvent::PLAYER_AUTHENTICATED) {
        isAuth = true;
        log("onAuth isAuth = true;");
    } else if (event.type() == GameCenterAuthenticationEvent::PLAYER_NOT_AUTHENTICATED) {
        // A failed sign-in leaves isAuth false and only logs the event type. The listeners stay
        // registered, so a later sign-in started by showLeaderboard can still set isAuth.
        log(GameCenterAuthenticationEvent::PLAYER_NOT_AUTHENTICATED);
    }
}

void GCManager::showLeaderboard() {
    if (!ane_gc) return;
    if (!isAuth) {
        // While signed out, the request only starts another sign-in and shows nothing; the player
        // has to ask again once signed in.
        ane_gc->authenticate();
        return;
    }
    log("start ane_gc.showLeaderboardView();");
    ane_gc->showLeaderboardView(std::nullopt);
    log("end ane_gc.showLeaderboardView();");
}

void GCManager::submitScore(int val) {
    if (!ane_gc || !isAuth) return;
    log("start ane_gc.submitScore(val)");
    ane_gc->submitScore(val, std::nullopt, 0);
    log("end ane_gc.submitScore(val)");
}

void GCManager::log(const std::string& text) const { diagnostics::yxlog("[GCManager]" + text); }

}  // namespace services
