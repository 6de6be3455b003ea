/*
 * Reads each identifier from the platform settings on every call and falls back to the built-in
 * constant when the key is absent; nothing is cached.
 */
#include "config/app/Constants.h"

#include "platform/system/Settings.h"

namespace config {

namespace {

std::string settingOr(std::string_view key, std::string_view builtIn) {
    return platform::Settings::get(key).value_or(std::string(builtIn));
}

}  // namespace

// A store_url setting replaces the whole address, not only the store id.
std::string Constants::APP_URL() { return settingOr("store_url", std::string(_APP_URL) + std::string(APP_STORE_ID)); }

std::string Constants::GA_ID() { return settingOr("ga_id", DEFAULT_GA_ID); }

std::string Constants::bannerID() { return settingOr("banner_id", DEFAULT_BANNER_ID); }

std::string Constants::interstitialID() { return settingOr("interstitial_id", DEFAULT_INTERSTITIAL_ID); }

}  // namespace config
