#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/console/TrSettings.h"
#include "platform/util/Value.h"

namespace diagnostics {

class TrTextField;

// The trace logger's core. An entry is filtered by class and user, given its prefix (a line
// break, a time stamp, the user in upper case, the class) and written to the platform's trace
// output, to the whole log and to the writer's own log (entries ended by a carriage return), and
// to the console field when one is set (ended by a line feed). A class is given by its name;
// none is std::nullopt. Array and object dumps write one entry per line, and stop descending at
// a depth of 32, so that a value that holds itself ends. Every setting is kept both here and in
// TrSettings, whose values the getters answer. Main thread only.
class TrCore {
public:
    static constexpr int MAX_DUMP_DEPTH = 32;

    TrCore();

    // Dumps an array, one entry per element, nested arrays and objects below their element.
    // TypeError when the value is not an array.
    void outArray(const platform::Value& array, const std::string& user = "",
                  const std::optional<std::string>& className = std::nullopt, int depth = 0);
    // Writes the values as one entry, joined by ", ", arrays shown as "[a,b]".
    void outMulti(const platform::ValueArray& values, const std::string& user = "",
                  const std::optional<std::string>& className = std::nullopt);
    // Dumps an object's properties (an array's elements by index; nothing for other values).
    void outObject(const platform::Value& object, const std::string& user = "",
                   const std::optional<std::string>& className = std::nullopt, int depth = 0);
    // Writes one entry.
    void out(const platform::Value& message, const std::string& user = "",
             const std::optional<std::string>& className = std::nullopt, bool lineBreak = false,
             bool trailingBreak = false);
    // Empties the whole log, every user's log and the console field.
    void clearLog();
    // Shows the whole log (no user) or one user's log in the console field and scrolls it to its
    // end; nothing without a console field.
    void showLog(const std::optional<std::string>& user = std::nullopt);

    bool arrayAndObjectLinebreaks() const noexcept { return mSettings.arrayAndObjectLinebreaks; }
    void setArrayAndObjectLinebreaks(bool value) noexcept;
    const std::shared_ptr<TrTextField>& console() const noexcept { return mSettings.console; }
    void setConsole(std::shared_ptr<TrTextField> field);
    // A null list counts as an empty one.
    const TrSettings::List& ignoreClasses() const noexcept { return mSettings.ignoreClasses; }
    void setIgnoreClasses(TrSettings::List list);
    const TrSettings::List& ignoreUsers() const noexcept { return mSettings.ignoreUsers; }
    void setIgnoreUsers(TrSettings::List list);
    bool enabled() const noexcept { return mSettings.enabled; }
    void setEnabled(bool value) noexcept;
    const TrSettings::List& restrictToClasses() const noexcept { return mSettings.restrictToClasses; }
    void setRestrictToClasses(TrSettings::List list);
    const TrSettings::List& restrictToUsers() const noexcept { return mSettings.restrictToUsers; }
    void setRestrictToUsers(TrSettings::List list);
    bool useLineBreaks() const noexcept { return mSettings.useLineBreaks; }
    void setUseLineBreaks(bool value) noexcept;
    bool useTimeStamp() const noexcept { return mSettings.useTimeStamp; }
    void setUseTimeStamp(bool value) noexcept;

    // The whole log.
    const std::string& log() const noexcept { return mLog; }
    // Each user's log, under the user exactly as written.
    const std::map<std::string, std::string>& logArr() const noexcept { return mLogArr; }

private:
    bool passes(const std::string& user, const std::optional<std::string>& className) const;
    std::string prefix(const std::string& user, const std::optional<std::string>& className, bool lineBreak) const;
    void write(const std::string& text, const std::string& user);
    void writeBlankLine();

    TrSettings& mSettings;
    bool mArrayAndObjectLinebreaks;
    bool mUseLineBreaks;
    bool mUseTimeStamp;
    TrSettings::List mRestrictToClasses;
    TrSettings::List mRestrictToUsers;
    TrSettings::List mIgnoreClasses;
    TrSettings::List mIgnoreUsers;
    std::shared_ptr<TrTextField> mConsole;
    std::string mLog;
    std::map<std::string, std::string> mLogArr;
};

}  // namespace diagnostics
