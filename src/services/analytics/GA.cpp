/*
 * Builds each analytics hit by clearing the shared variable set, writing the base pairs in
 * resetVars, adding the hit's own pairs and posting them through FormPost to the selected
 * endpoint. Endpoints are read from the settings each time GA_URL_SSL or GA_URL is called. The
 * constructor picks the secure one, and setSecure switches between them. In debug mode each posted
 * loader gets completion and status listeners that only remove themselves.
 */
#include "services/analytics/GA.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/net/HTTPStatusEvent.h"
#include "platform/net/URLLoader.h"
#include "platform/system/Capabilities.h"
#include "platform/system/LocaleID.h"
#include "platform/system/Settings.h"
#include "services/analytics/FormPost.h"
#include "services/save/GUID.h"

namespace services {

namespace {

// No analytics host is built in: an installation names its endpoints in the settings.
constexpr std::string_view BUILT_IN_GA_URL_SSL = "";
constexpr std::string_view BUILT_IN_GA_URL = "";

// A present setting wins even when it is empty; builtIn is used only when the key is absent.
std::string settingOr(std::string_view key, std::string_view builtIn) {
    return platform::Settings::get(key).value_or(std::string(builtIn));
}

std::string lowerCase(std::string text) {
    // Casting to unsigned char keeps bytes above 127 within the range std::tolower accepts.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

using NativeListener = platform::URLLoader::NativeListener;

}  // namespace

std::string GA::GA_URL_SSL() { return settingOr("ga_url_ssl", BUILT_IN_GA_URL_SSL); }

std::string GA::GA_URL() { return settingOr("ga_url", BUILT_IN_GA_URL); }

GA::GA(std::string gaID, std::string appName, std::string userID)
    : ga_id(std::move(gaID)),
      app_name(std::move(appName)),
      user_id(userID.empty() ? GUID::create() : std::move(userID)),
      local_language(generateLocalLanguage()),
      url(GA_URL_SSL()) {}

void GA::setSecure(bool value) {
    isSecure = value;
    url = value ? GA_URL_SSL() : GA_URL();
}

void GA::newUser() { user_id = GUID::create(); }

void GA::addEvent(std::string_view action, std::string_view label, int value, std::string_view category) {
    // resetVars clears every earlier pair first, so nothing of a previous hit is sent with this
    // one.
    resetVars();
    urlVars.set("ea", std::string(action));
    urlVars.set("ec", std::string(category));
    urlVars.set("el", std::string(label));
    urlVars.set("ev", std::to_string(value));
    urlVars.set("t", "event");
    sendData();
}

void GA::addPageView(std::string_view page, std::string_view title) {
    resetVars();
    urlVars.set("dp", "/" + std::string(page));
    // Example: addPageView("menu", "") sends dp "/menu" and dt "menu".
    urlVars.set("dt", std::string(title.empty() ? page : title));
    urlVars.set("t", "pageview");
    sendData();
}

void GA::session(bool start) {
    resetVars();
    urlVars.set("sc", start ? "start" : "stop");
    sendData();
}

void GA::resetVars() {
    urlVars.clear();
    urlVars.set("v", "1");
    urlVars.set("tid", ga_id);
    urlVars.set("cid", user_id);
    urlVars.set("ul", local_language);
    urlVars.set("an", app_name);
    if (!campaign_name.empty()) urlVars.set("cn", campaign_name);
}

void GA::sendData() {
    const std::shared_ptr<platform::URLLoader> loader = FormPost::send(url, urlVars);
    // A null loader (no endpoint, or a failed start) ends here; listeners are added only in debug
    // mode.
    if (!loader || !debug_app) return;
    loader->addEventListener(platform::URLLoader::COMPLETE, NativeListener::member(this, &GA::onDebugEvent));
    loader->addEventListener(platform::HTTPStatusEvent::HTTP_RESPONSE_STATUS,
                             NativeListener::member(this, &GA::onDebugEvent));
}

void GA::onDebugEvent(platform::NativeEvent& event) {
    if (platform::NativeEventDispatcher* loader = event.target()) {
        // Detaches the listener for this event's type from the loader that raised it, so each
        // debug listener runs once per loader.
        loader->removeEventListener(event.type(), NativeListener::member(this, &GA::onDebugEvent));
    }
}

std::string GA::generateLocalLanguage() {
    const std::vector<std::string> languages = platform::Capabilities::languages();
    std::string language = languages.empty() ? "en" : languages.front();
    // A tag such as "fr" gains "-" and LocaleID's region; one that already has a '-' is kept as it
    // is.
    if (language.find('-') == std::string::npos) language += "-" + platform::LocaleID(language).getRegion();
    // Catches a tag still under 3 characters after the append: a one-letter language with an empty
    // region gives "x-" and becomes "(none)".
    if (language.size() < 3) language = "(none)";
    // Lower-cased last, so a tag such as "EN-US" comes out as "en-us".
    return lowerCase(language);
}

}  // namespace services
