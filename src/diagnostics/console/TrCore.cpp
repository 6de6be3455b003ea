/*
 * Turns values into log entries: out checks the class and user filters, builds the prefix and
 * hands the text to write, which copies it to the platform trace, the whole log, the writer's log
 * and the console field. The array, object and multi-value dumps all end in out, one entry per
 * line. Settings are held both as members, which the logging reads, and in the TrSettings
 * instance, which each setter updates at the same time.
 */
#include "diagnostics/console/TrCore.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "diagnostics/console/TrTextField.h"
#include "platform/app/Trace.h"
#include "platform/util/Date.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace diagnostics {

namespace {

// Ends each entry in the whole and per-user logs; the console gets a line feed instead.
constexpr char END_OF_ENTRY = '\r';

bool listHolds(const TrSettings::List& list, const std::string& item) {
    return std::find(list->begin(), list->end(), item) != list->end();
}

// Depth 2 gives "- - ".
std::string indentOf(int depth) {
    std::string indent;
    for (int i = 0; i < depth; ++i) indent += "- ";
    return indent;
}

std::string decimal(double value) { return platform::numberToString(value); }

void upperCase(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

}  // namespace

// Takes the singleton's current values; the lists are shared pointers, so core and settings point
// to the same vectors and a change to one vector shows in both. The console is not taken over.
TrCore::TrCore()
    : mSettings(TrSettings::getInstance()),
      mArrayAndObjectLinebreaks(mSettings.arrayAndObjectLinebreaks),
      mUseLineBreaks(mSettings.useLineBreaks),
      mUseTimeStamp(mSettings.useTimeStamp),
      mRestrictToClasses(mSettings.restrictToClasses),
      mRestrictToUsers(mSettings.restrictToUsers),
      mIgnoreClasses(mSettings.ignoreClasses),
      mIgnoreUsers(mSettings.ignoreUsers) {}

void TrCore::outArray(const platform::Value& array, const std::string& user,
                      const std::optional<std::string>& className, int depth) {
    if (!array.isArray()) {
        throw platform::TypeError("Error #1009: Cannot access a property or method of a null object reference.", 1009);
    }
    // Deeper levels are dropped silently, which ends the dump of a value that holds itself.
    if (depth > MAX_DUMP_DEPTH) return;
    const std::string indent = indentOf(depth);
    const platform::ValueArray& elements = array.asArray();
    // Counted once, so the Begin and End lines show the same count.
    const std::string count = std::to_string(elements.size());
    // The dump line-break setting is the Begin line's leading break and the End line's trailing
    // blank line.
    out(indent + "Begin Array Trace (" + count + ")", user, className, mArrayAndObjectLinebreaks);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The element is copied: the array may change while its parts are written.
        const platform::Value element = elements[i];
        const std::string head = indent + "- [" + std::to_string(i) + "] => ";
        if (element.isArray()) {
            out(head + "Array (" + std::to_string(element.asArray().size()) + ")", user, className);
            outArray(element, user, className, depth + 1);
        } else if (element.isObject()) {
            out(head + "Object", user, className);
            // An object inside an array is dumped two levels deeper; inside outObject, one level
            // deeper.
            outObject(element, user, className, depth + 2);
        } else {
            out(head + element.toString(), user, className);
        }
    }
    out(indent + "End Array Trace (" + count + ")", user, className, false, mArrayAndObjectLinebreaks);
}

void TrCore::outObject(const platform::Value& object, const std::string& user,
                       const std::optional<std::string>& className, int depth) {
    if (depth > MAX_DUMP_DEPTH) return;
    const std::string indent = indentOf(depth);
    out(indent + "Begin Object Trace", user, className, mArrayAndObjectLinebreaks);
    std::vector<std::pair<std::string, platform::Value>> properties;
    // Any other value yields no properties, so only the Begin and End lines are written.
    if (object.isObject()) {
        properties = object.asObject().properties();
    } else if (object.isArray()) {
        const platform::ValueArray& elements = object.asArray();
        for (std::size_t i = 0; i < elements.size(); ++i) properties.emplace_back(std::to_string(i), elements[i]);
    }
    for (const auto& [key, value] : properties) {
        const std::string head = indent + "- [" + key + "] => ";
        if (value.isArray()) {
            out(head + "Array", user, className);
            outArray(value, user, className, depth + 1);
        } else if (value.isObject()) {
            out(head + "Object", user, className);
            outObject(value, user, className, depth + 1);
        } else {
            out(head + value.toString(), user, className);
        }
    }
    out(indent + "End Object Trace", user, className, false, mArrayAndObjectLinebreaks);
}

void TrCore::outMulti(const platform::ValueArray& values, const std::string& user,
                      const std::optional<std::string>& className) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With 1, an array of 2 and 3, and "x", the entry is "1, [2,3], x" when the array's
        // toString gives "2,3".
        text += values[i].isArray() ? "[" + values[i].toString() + "]" : values[i].toString();
        if (i + 1 < values.size()) text += ", ";
    }
    out(text, user, className);
}

void TrCore::out(const platform::Value& message, const std::string& user,
                 const std::optional<std::string>& className, bool lineBreak, bool trailingBreak) {
    // Filtered entries write nothing, not even blank lines.
    if (!passes(user, className)) return;
    // The user restriction gates only the entry text: the blank lines below are written for any
    // user that passes the filters.
    if (mRestrictToUsers->empty() || listHolds(mRestrictToUsers, user)) {
        write(prefix(user, className, lineBreak) + message.toString(), user);
    }
    if (mUseLineBreaks) writeBlankLine();
    if (trailingBreak) writeBlankLine();
}

bool TrCore::passes(const std::string& user, const std::optional<std::string>& className) const {
    // A restricted class list drops entries with no class, while an ignored class list never drops
    // them. With restrict {"Main"}, class Main passes, and class Util and no class fail.
    if (!mRestrictToClasses->empty() && !(className && listHolds(mRestrictToClasses, *className))) return false;
    if (!mIgnoreClasses->empty() && className && listHolds(mIgnoreClasses, *className)) return false;
    return mIgnoreUsers->empty() || !listHolds(mIgnoreUsers, user);
}

std::string TrCore::prefix(const std::string& user, const std::optional<std::string>& className,
                           bool lineBreak) const {
    // Without a time stamp or break, user "bob" and class "Main" give "BOB [class Main] - ".
    std::string text = lineBreak ? "\n" : "";
    if (mUseTimeStamp) {
        // Each stamp shows the moment its entry is written.
        const platform::Date now;
        text += "(" + decimal(now.getHours()) + ":" + decimal(now.getMinutes()) + ":" + decimal(now.getSeconds()) +
                ":" + decimal(now.getMilliseconds()) + ") ";
    }
    if (!user.empty()) {
        std::string upper = user;
        upperCase(upper);
        text += upper + " ";
    }
    if (className) text += "[class " + *className + "] - ";
    return text;
}

void TrCore::write(const std::string& text, const std::string& user) {
    platform::trace(text);
    mLog += text;
    mLog += END_OF_ENTRY;
    // A user's map entry is created on its first write; the empty user has its own log under "".
    std::string& userLog = mLogArr[user];
    userLog += text;
    userLog += END_OF_ENTRY;
    if (mConsole) mConsole->appendText(text + "\n");
}

void TrCore::writeBlankLine() {
    platform::trace("");
    // Blank lines go to the whole log and the console, but not to any user's log.
    mLog += '\n';
    if (mConsole) mConsole->appendText("\n");
}

void TrCore::clearLog() {
    mLog.clear();
    mLogArr.clear();
    if (mConsole) mConsole->setText("");
}

void TrCore::showLog(const std::optional<std::string>& user) {
    if (!mConsole) return;
    // An unknown user gets an empty log added to the map, and the field is emptied.
    mConsole->setText(user ? mLogArr[*user] : mLog);
    // The largest int32 is past any line count, so the field scrolls to its end.
    mConsole->setScrollV(std::numeric_limits<std::int32_t>::max());
}

void TrCore::setArrayAndObjectLinebreaks(bool value) noexcept {
    // Each setter writes both the member the logging reads and the shared setting, so the two stay
    // equal.
    mArrayAndObjectLinebreaks = mSettings.arrayAndObjectLinebreaks = value;
}

void TrCore::setConsole(std::shared_ptr<TrTextField> field) {
    mConsole = field;
    mSettings.console = std::move(field);
}

void TrCore::setIgnoreClasses(TrSettings::List list) {
    // A null list becomes a new empty one, stored in both places so they share it.
    if (!list) list = std::make_shared<std::vector<std::string>>();
    mIgnoreClasses = list;
    mSettings.ignoreClasses = std::move(list);
}

void TrCore::setIgnoreUsers(TrSettings::List list) {
    if (!list) list = std::make_shared<std::vector<std::string>>();
    mIgnoreUsers = list;
    mSettings.ignoreUsers = std::move(list);
}

// Only the setting changes; the logging here does not check it.
void TrCore::setEnabled(bool value) noexcept { mSettings.enabled = value; }

void TrCore::setRestrictToClasses(TrSettings::List list) {
    if (!list) list = std::make_shared<std::vector<std::string>>();
    mRestrictToClasses = list;
    mSettings.restrictToClasses = std::move(list);
}

void TrCore::setRestrictToUsers(TrSettings::List list) {
    if (!list) list = std::make_shared<std::vector<std::string>>();
    mRestrictToUsers = list;
    mSettings.restrictToUsers = std::move(list);
}

void TrCore::setUseLineBreaks(bool value) noexcept { mUseLineBreaks = mSettings.useLineBreaks = value; }

void TrCore::setUseTimeStamp(bool value) noexcept { mUseTimeStamp = mSettings.useTimeStamp = value; }

}  // namespace diagnostics
