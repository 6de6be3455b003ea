/*
 * Static entry points that forward to one TrCore, made on first use. The three message functions
 * and the two dumps pass message, user and class on only while the core's enabled() is false. The
 * log functions show, clear or read the core's log. saveLog builds a time-stamped name and hands
 * the log to a new FileReference, which it keeps in the static file. copyLogToClipboard puts the
 * same log text on the clipboard.
 */
#include "diagnostics/console/go.h"

#include "platform/fs/Clipboard.h"
#include "platform/fs/ClipboardFormats.h"
#include "platform/fs/FileReference.h"
#include "platform/util/Date.h"

namespace diagnostics {

namespace {

// Truncates to a whole number and pads values below 10 with one zero: 7 gives "07", 12 gives "12".
std::string twoDigits(double value) {
    const int number = static_cast<int>(value);
    return (number < 10 ? "0" : "") + std::to_string(number);
}

}  // namespace

std::shared_ptr<platform::FileReference> go::file;

TrCore& go::core() {
    static TrCore instance;
    return instance;
}

void go::l(const platform::Value& message, const std::optional<std::string>& className, const std::string& user) {
    // l, l2 and l3 differ only in their default user; note that out takes the user before the
    // class, the reverse of these parameters.
    if (!core().enabled()) core().out(message, user, className);
}

void go::l2(const platform::Value& message, const std::optional<std::string>& className, const std::string& user) {
    if (!core().enabled()) core().out(message, user, className);
}

void go::l3(const platform::Value& message, const std::optional<std::string>& className, const std::string& user) {
    if (!core().enabled()) core().out(message, user, className);
}

void go::aceArray(const platform::Value& array, const std::string& user, const std::optional<std::string>& className) {
    if (!core().enabled()) core().outArray(array, user, className);
}

void go::aceObject(const platform::Value& object, const std::string& user,
                   const std::optional<std::string>& className) {
    if (!core().enabled()) core().outObject(object, user, className);
}

void go::saveLog() {
    const platform::Date now;
    // Month index plus one, and two-digit fields except the year: day 5, month index 2, hour 9 and
    // minute 7 give "TRACE-LOG-05-03-<year>-0907.txt".
    const std::string name = "TRACE-LOG-" + twoDigits(now.getDate()) + "-" + twoDigits(now.getMonth() + 1) + "-" +
                             std::to_string(static_cast<int>(now.getFullYear())) + "-" + twoDigits(now.getHours()) +
                             twoDigits(now.getMinutes()) + ".txt";
    // Each save replaces the kept reference, releasing the one from the previous save.
    file = std::make_shared<platform::FileReference>();
    file->save(core().log(), name);
}

void go::clearLog() { core().clearLog(); }

void go::showLog(const std::optional<std::string>& user) { core().showLog(user); }

void go::copyLogToClipboard() {
    platform::Clipboard::generalClipboard().setData(platform::ClipboardFormats::TEXT_FORMAT, core().log());
}

}  // namespace diagnostics
