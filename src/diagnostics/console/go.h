#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "diagnostics/console/TrCore.h"
#include "platform/util/Value.h"

namespace platform {
class FileReference;
}  // namespace platform

namespace diagnostics {

// The trace logger's facade: one log core for the process, entry points for three users ("a",
// "b" and "c" by default), dumps, and the logs shown, cleared, saved to a file or copied to the
// clipboard. While `enabled` is true the six entry operations do nothing. A class is given by its
// name (see TrCore). Main thread only.
class go {
public:
    go() = delete;

    // The one log core, made on first use.
    static TrCore& core();
    // The reference of the last save panel, kept so that the panel can finish after saveLog.
    static std::shared_ptr<platform::FileReference> file;

    static void l(const platform::Value& message, const std::optional<std::string>& className = std::nullopt,
                  const std::string& user = "a");
    static void l2(const platform::Value& message, const std::optional<std::string>& className = std::nullopt,
                   const std::string& user = "b");
    static void l3(const platform::Value& message, const std::optional<std::string>& className = std::nullopt,
                   const std::string& user = "c");
    // TypeError when the value is not an array.
    static void aceArray(const platform::Value& array, const std::string& user = "",
                         const std::optional<std::string>& className = std::nullopt);
    static void aceObject(const platform::Value& object, const std::string& user = "",
                          const std::optional<std::string>& className = std::nullopt);
    template <class... Values>
    static void aceMulti(const std::string& user, const std::optional<std::string>& className, Values&&... values) {
        if (core().enabled()) return;
        core().outMulti(platform::ValueArray{platform::Value(std::forward<Values>(values))...}, user, className);
    }

    // Offers the whole log for saving as "TRACE-LOG-DD-MM-YYYY-HHmm.txt" (local time).
    static void saveLog();
    static void clearLog();
    // The whole log (no user) or one user's log in the console field.
    static void showLog(const std::optional<std::string>& user = std::nullopt);
    // Puts the whole log on the clipboard as text.
    static void copyLogToClipboard();

    static bool arrayAndObjectLinebreaks() { return core().arrayAndObjectLinebreaks(); }
    static void setArrayAndObjectLinebreaks(bool value) { core().setArrayAndObjectLinebreaks(value); }
    static const std::shared_ptr<TrTextField>& console() { return core().console(); }
    static void setConsole(std::shared_ptr<TrTextField> field) { core().setConsole(std::move(field)); }
    static const TrSettings::List& ignoreClasses() { return core().ignoreClasses(); }
    static void setIgnoreClasses(TrSettings::List list) { core().setIgnoreClasses(std::move(list)); }
    static const TrSettings::List& ignoreUsers() { return core().ignoreUsers(); }
    static void setIgnoreUsers(TrSettings::List list) { core().setIgnoreUsers(std::move(list)); }
    static bool enabled() { return core().enabled(); }
    static void setEnabled(bool value) { core().setEnabled(value); }
    static const TrSettings::List& restrictToClasses() { return core().restrictToClasses(); }
    static void setRestrictToClasses(TrSettings::List list) { core().setRestrictToClasses(std::move(list)); }
    static const TrSettings::List& restrictToUsers() { return core().restrictToUsers(); }
    static void setRestrictToUsers(TrSettings::List list) { core().setRestrictToUsers(std::move(list)); }
    static bool useLineBreaks() { return core().useLineBreaks(); }
    static void setUseLineBreaks(bool value) { core().setUseLineBreaks(value); }
    static bool useTimeStamp() { return core().useTimeStamp(); }
    static void setUseTimeStamp(bool value) { core().setUseTimeStamp(value); }
};

}  // namespace diagnostics
