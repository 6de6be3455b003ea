#pragma once

#include <memory>
#include <string>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {
class ExtensionContext;
}  // namespace platform

namespace services {

// The game side of the rating extension "com.ane.IOSFunction": creates the extension's context and
// calls its "init"; can ask for the store sheet. Its own log texts carry the prefix "[ane-as]", the
// native side's log lines "[ane-objc]"; each is kept as the last one and announced by a plain
// "E_LOG" event on the wrapper. Without a context the sheet is not asked for. Main thread only.
class IOSFunction : public platform::NativeEventDispatcher {
public:
    static constexpr const char* EXTENSION_ID = "com.ane.IOSFunction";
    static constexpr const char* E_LOG = "E_LOG";
    static constexpr const char* F_RATE_INIT = "init";
    static constexpr const char* F_SHOW_RATE = "showRatePanel";

    static bool isSupport() noexcept { return true; }

    // Creates the context and calls "init"; an error on the way is logged.
    void init();
    void showRatePanel(const std::string& appID, bool isShowAfterLoad);

    // The last log text.
    const std::string& tempLog() const noexcept { return temp_log; }

private:
    void handle_event(platform::NativeEvent& event);
    void log(const std::string& text);
    void logXcode(const std::string& text);
    void announce(std::string text);

    std::shared_ptr<platform::ExtensionContext> context;
    std::string appID;
    std::string temp_log;
};

}  // namespace services
