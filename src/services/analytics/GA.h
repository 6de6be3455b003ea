#pragma once

#include <string>
#include <string_view>

#include "platform/net/URLVariables.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/NativeEvent.h"

namespace services {

// The analytics protocol client: sends event, page-view and session hits (protocol version 1),
// each one form-encoded POST to the collect endpoint, fire and forget; the reply is never read and
// failures are dropped. Every hit carries the base pairs "v", "tid", "cid", "ul", "an" (and "cn"
// for a campaign) and only its own pairs besides. With no endpoint configured nothing is sent.
// Main thread only.
class GA : public platform::LifetimeTracked {
public:
    // The collect endpoints: the settings "ga_url_ssl" and "ga_url", else the built-in values,
    // which are empty (no host is built in). A configured endpoint is used as given, "https://"
    // included.
    static std::string GA_URL_SSL();
    static std::string GA_URL();

    // An empty userID gives a new player id.
    GA(std::string gaID, std::string appName, std::string userID);

    bool secure() const noexcept { return isSecure; }
    // Selects GA_URL_SSL (true) or GA_URL (false).
    void setSecure(bool value);
    // Only adds listeners to each hit's loader that remove themselves; nothing sent changes.
    bool debug() const noexcept { return debug_app; }
    void setDebug(bool value) noexcept { debug_app = value; }
    const std::string& campaign() const noexcept { return campaign_name; }
    void setCampaign(std::string value) { campaign_name = std::move(value); }
    const std::string& user() const noexcept { return user_id; }
    void setUser(std::string value) { user_id = std::move(value); }
    void newUser();

    void addEvent(std::string_view action, std::string_view label, int value, std::string_view category);
    void addPageView(std::string_view page, std::string_view title);
    void session(bool start);

    // The user's language tag, also sent by the ranking client: the first preferred language
    // ("en" when none is known), with "-" and its usual region appended when it names none,
    // "(none)" when shorter than 3 characters, in lower case.
    static std::string generateLocalLanguage();

private:
    void resetVars();
    void sendData();
    void onDebugEvent(platform::NativeEvent& event);

    std::string ga_id;
    std::string app_name = "unnamed";
    std::string user_id;
    std::string local_language;
    std::string campaign_name;
    bool isSecure = true;
    std::string url;
    bool debug_app = false;
    platform::URLVariables urlVars;
};

}  // namespace services
