/*
 * Tests the log core behind the go facade: an entry gets a user prefix, an optional class tag and
 * time stamp, and goes to the trace output, the whole log, a per-user log and an attached console
 * field, each with its own line ending. Filters by user and class, the enabled switch, dumps of
 * nested values, showing and clearing logs and the saved file's name are checked on the shared
 * core or on fresh TrCore objects. Settings and the facade's core live for the process, so the
 * fixture resets them around each test, and the clock and time zone are fixed so stamps come out
 * exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/console/TrCore.h"
#include "diagnostics/console/TrSettings.h"
#include "diagnostics/console/TrTextField.h"
#include "diagnostics/console/go.h"
#include "platform/fs/Clipboard.h"
#include "platform/fs/ClipboardFormats.h"
#include "platform/fs/FileReference.h"
#include "platform/fs/SavePanel.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/util/Error.h"
#include "support/ManualTime.h"
#include "support/TimeZone.h"
#include "support/TraceCapture.h"

namespace {

using diagnostics::go;
using diagnostics::TrCore;
using diagnostics::TrTextField;
using platform::Value;
using Lines = std::vector<std::string>;

// 1 December 2015, 09:05:03.007 UTC.
constexpr double NINE_O_FIVE = 1448960703007;

// Builds a shared filter list; sharing matters because a list pushed into after it is set changes
// the filter in place.
diagnostics::TrSettings::List list(std::initializer_list<std::string> items) {
    return std::make_shared<std::vector<std::string>>(items);
}

// Every test starts from the default settings, with an empty log and no console field, and leaves
// them so: the settings and the facade's core live for the whole process.
class LogCoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Puts each setting back to its default, drops the console and empties the log.
    static void reset() {
        TrCore& core = go::core();
        core.setArrayAndObjectLinebreaks(false);
        core.setEnabled(false);
        core.setUseLineBreaks(false);
        core.setUseTimeStamp(false);
        core.setIgnoreClasses(nullptr);
        core.setIgnoreUsers(nullptr);
        core.setRestrictToClasses(nullptr);
        core.setRestrictToUsers(nullptr);
        core.setConsole(nullptr);
        core.clearLog();
    }

    // Stamps are read in local time, so the zone is pinned to UTC to make 09:05 read as 9:5.
    testsupport::TimeZone utc{"UTC0"};
    testsupport::ManualTime time;
    testsupport::TraceCapture trace;
    std::shared_ptr<TrTextField> field = std::make_shared<TrTextField>();
};

// What one core wrote everywhere, after a scenario ran on it.
struct Written {
    Lines trace;
    std::string log;
    std::map<std::string, std::string> users;
    std::string console;
};

TEST_F(LogCoreTest, EntriesCarryTheirPrefixesIntoEveryPlace) {
    time.clock().setDate(NINE_O_FIVE);
    // Each place has its own ending: the trace gets bare lines, the logs end an entry with a
    // carriage return and the console with a newline.
    const struct {
        const char* example;
        std::function<void(TrCore&)> write;
        Written expected;
    } cases[] = {
        {"default user a", [](TrCore& core) { core.out("x", "a"); }, {{"A x"}, "A x\r", {{"a", "A x\r"}}, "A x\n"}},
        {"empty user, no prefix", [](TrCore& core) { core.outMulti({1, 2}); }, {{"1, 2"}, "1, 2\r", {{"", "1, 2\r"}}, "1, 2\n"}},
        {"class", [](TrCore& core) { core.out("ready", "b", "GameManager"); },
         {{"B [class GameManager] - ready"},
          "B [class GameManager] - ready\r",
          {{"b", "B [class GameManager] - ready\r"}},
          "B [class GameManager] - ready\n"}},
        {"time stamp",
         [](TrCore& core) {
             // Stamp fields are hours, minutes, seconds and milliseconds without zero padding:
             // 09:05:03.007 gives 9:5:3:7.
             core.setUseTimeStamp(true);
             core.out(7, "a");
         },
         {{"(9:5:3:7) A 7"}, "(9:5:3:7) A 7\r", {{"a", "(9:5:3:7) A 7\r"}}, "(9:5:3:7) A 7\n"}},
        {"line break before the stamp",
         [](TrCore& core) {
             core.setUseTimeStamp(true);
             // The fourth argument puts a newline before the stamp; an absent value prints as
             // undefined.
             core.out(Value(), "a", std::nullopt, true);
         },
         {{"\n(9:5:3:7) A undefined"},
          "\n(9:5:3:7) A undefined\r",
          {{"a", "\n(9:5:3:7) A undefined\r"}},
          "\n(9:5:3:7) A undefined\n"}},
        {"a and A: one prefix, two logs",
         [](TrCore& core) {
             // Both users get the prefix A, yet a and A keep separate per-user logs.
             core.out("x", "a");
             core.out("y", "A");
         },
         {{"A x", "A y"}, "A x\rA y\r", {{"A", "A y\r"}, {"a", "A x\r"}}, "A x\nA y\n"}},
        {"blank lines go to the trace, the whole log and the console only",
         [](TrCore& core) {
             core.setUseLineBreaks(true);
             // With line breaks on, the entry is followed by blank lines that reach the trace, the
             // whole log and the console but never the per-user log.
             core.out("x", "a", std::nullopt, false, true);
         },
         {{"A x", "", ""}, "A x\r\n\n", {{"a", "A x\r"}}, "A x\n\n\n"}},
    };
    for (const auto& [example, write, expected] : cases) {
        SCOPED_TRACE(example);
        // Settings are shared by every core, so each case starts again from the defaults.
        reset();
        testsupport::TraceCapture lines;
        TrCore core;
        auto console = std::make_shared<TrTextField>();
        core.setConsole(console);
        write(core);
        EXPECT_EQ(lines.lines(), expected.trace);
        EXPECT_EQ(core.log(), expected.log);
        EXPECT_EQ(core.logArr(), expected.users);
        EXPECT_EQ(console->text(), expected.console);
    }
}

TEST_F(LogCoreTest, EachTimeStampShowsWhenItsEntryWasWritten) {
    time.clock().setDate(NINE_O_FIVE);
    TrCore core;
    core.setUseTimeStamp(true);
    core.out("first", "a");
    // 61001 ms later is 09:06:04.008, each stamp field one higher.
    time.clock().advanceBy(61001);
    core.out("second", "a");
    EXPECT_EQ(core.log(), "(9:5:3:7) A first\r(9:6:4:8) A second\r");
}

TEST_F(LogCoreTest, FiltersDropEntriesByClassAndUser) {
    const struct {
        const char* example;
        std::function<void(TrCore&)> configure;
        Written expected;
    } cases[] = {
        {"an ignored user writes nothing at all",
         [](TrCore& core) {
             // An ignored user's entry leaves nothing, blank line included; the one blank line
             // comes from user a's entry.
             core.setIgnoreUsers(list({"b"}));
             core.setUseLineBreaks(true);
         },
         {{"A a", ""}, "A a\r\n", {{"a", "A a\r"}}, "A a\n\n"}},
        {"a user outside restrict-users still writes its blank line",
         [](TrCore& core) {
             // A user outside the restrict list loses its entry but still emits its blank line,
             // unlike an ignored user.
             core.setRestrictToUsers(list({"a"}));
             core.setUseLineBreaks(true);
         },
         {{"A a", "", ""}, "A a\r\n\n", {{"a", "A a\r"}}, "A a\n\n\n"}},
        {"restrict-classes drops entries of no class",
         [](TrCore& core) { core.setRestrictToClasses(list({"GameManager"})); },
         {{"B [class GameManager] - b"},
          "B [class GameManager] - b\r",
          {{"b", "B [class GameManager] - b\r"}},
          "B [class GameManager] - b\n"}},
        {"ignored classes",
         [](TrCore& core) { core.setIgnoreClasses(list({"GameManager"})); },
         {{"A a"}, "A a\r", {{"a", "A a\r"}}, "A a\n"}},
    };
    for (const auto& [example, configure, expected] : cases) {
        SCOPED_TRACE(example);
        reset();
        testsupport::TraceCapture lines;
        TrCore core;
        auto console = std::make_shared<TrTextField>();
        core.setConsole(console);
        configure(core);
        // Each case writes one classless entry as a and one GameManager entry as b.
        core.out("a", "a");
        core.out("b", "b", "GameManager");
        EXPECT_EQ(lines.lines(), expected.trace);
        EXPECT_EQ(core.log(), expected.log);
        EXPECT_EQ(core.logArr(), expected.users);
        EXPECT_EQ(console->text(), expected.console);
    }
}

TEST_F(LogCoreTest, FilterListsAreSharedWithTheirHolders) {
    // ignoreUsers returns the list held by the settings singleton, so pushing c filters l3, which
    // writes as user c, at once.
    go::ignoreUsers()->push_back("c");
    go::l3("hidden");
    go::l("shown");
    EXPECT_EQ(go::core().log(), "A shown\r") << "a name pushed into the returned list filters at once";
    EXPECT_EQ(diagnostics::TrSettings::getInstance().ignoreUsers, go::ignoreUsers());
    // Constructing a second TrSettings throws.
    EXPECT_THROW(diagnostics::TrSettings(), platform::Error);
}

TEST_F(LogCoreTest, DumpsIndentNestedValuesAndStopAtDepth32) {
    const Value object = Value::object({{"k", "v"}, {"list", Value::array({1})}, {"inner", Value::object({{"z", 0}})}});
    // With line breaks on, each Begin line is preceded by a newline and each End line followed by
    // an empty line, and each level of nesting adds one "- ".
    go::setArrayAndObjectLinebreaks(true);
    go::aceArray(Value::array({1, Value::array({2, 3}), object}), "", "Dump");
    const std::string p = "[class Dump] - ";
    const Lines expected = {
        "\n" + p + "Begin Array Trace (3)",
        p + "- [0] => 1",
        p + "- [1] => Array (2)",
        "\n" + p + "- Begin Array Trace (2)",
        p + "- - [0] => 2",
        p + "- - [1] => 3",
        p + "- End Array Trace (2)",
        "",
        p + "- [2] => Object",
        "\n" + p + "- - Begin Object Trace",
        p + "- - - [k] => v",
        p + "- - - [list] => Array",
        "\n" + p + "- - - Begin Array Trace (1)",
        p + "- - - - [0] => 1",
        p + "- - - End Array Trace (1)",
        "",
        p + "- - - [inner] => Object",
        "\n" + p + "- - - Begin Object Trace",
        p + "- - - - [z] => 0",
        p + "- - - End Object Trace",
        "",
        p + "- - End Object Trace",
        "",
        p + "End Array Trace (3)",
        "",
    };
    EXPECT_EQ(trace.lines(), expected) << "an array one level deeper, an object in an array two, in an object one";

    go::setArrayAndObjectLinebreaks(false);
    go::core().clearLog();
    // Without line breaks, aceMulti writes its values on one line separated by commas, arrays in
    // brackets.
    go::aceMulti("", std::nullopt, 1, Value::array({2, 3}), "x");
    EXPECT_EQ(go::core().log(), "1, [2,3], x\r");

    // An array that contains itself would nest without end; the dump stops at depth 32, so 33
    // levels of begin, element and end lines are written.
    auto selfHolding = std::make_shared<platform::ValueArray>();
    selfHolding->push_back(Value(selfHolding));
    go::core().clearLog();
    go::aceArray(Value(selfHolding));
    const std::string& log = go::core().log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 3 * 33) << "33 levels, 0 to 32, of three lines each";
    // Clearing breaks the self-reference so the shared array can be freed.
    selfHolding->clear();

    go::core().clearLog();
    // aceArray rejects a null value with a TypeError, while aceObject writes only its begin and
    // end lines.
    EXPECT_THROW(go::aceArray(Value()), platform::TypeError);
    go::aceObject(Value());
    EXPECT_EQ(go::core().log(), "Begin Object Trace\rEnd Object Trace\r") << "null: only the begin and end lines";
}

TEST_F(LogCoreTest, EnabledSilencesEntriesButNotShowClearOrCopy) {
    go::setConsole(field);
    go::l("before");
    // With enabled set to true, each writing call below is dropped, while show, copy and clear
    // still act on the existing log.
    go::setEnabled(true);
    go::l("x");
    go::l2("x");
    go::l3("x");
    go::aceArray(Value::array({1}));
    go::aceObject(Value::object({{"a", 1}}));
    go::aceMulti("a", std::nullopt, 1);
    EXPECT_EQ(go::core().log(), "A before\r");

    go::showLog("a");
    EXPECT_EQ(field->text(), "A before\r");
    go::copyLogToClipboard();
    EXPECT_EQ(platform::Clipboard::generalClipboard().getData(platform::ClipboardFormats::TEXT_FORMAT), "A before\r");
    go::clearLog();
    EXPECT_EQ(go::core().log(), "");
    EXPECT_EQ(field->text(), "");
}

TEST_F(LogCoreTest, ShowingALogReplacesTheFieldAndLaterEntriesFollowIt) {
    go::setConsole(field);
    go::l("one");
    go::l2("two");
    go::showLog("b");
    EXPECT_EQ(field->text(), "B two\r");
    go::l("three");
    // After a log is shown, new entries of any user are appended with a newline.
    EXPECT_EQ(field->text(), "B two\rA three\n") << "new entries of any user go below";
    go::showLog("nobody");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(go::core().logArr().count("nobody"), 1u) << "an empty log is made for a user who never wrote";
    // With no user given, showLog redraws the whole log.
    go::showLog();
    EXPECT_EQ(field->text(), "A one\rB two\rA three\r");
    go::clearLog();
    EXPECT_TRUE(go::core().logArr().empty());
    EXPECT_EQ(field->text(), "");
}

TEST_F(LogCoreTest, TheSavedLogIsNamedAfterTheDayAndMinuteWithTwoDigitFields) {
    // The stage hosts the save panel, so the test can see it removed once the reference is
    // dropped.
    platform::HeadlessStage stage;
    time.clock().setDate(1448964300000);  // 1 December 2015, 10:05 UTC
    go::l("entry");
    go::saveLog();
    ASSERT_TRUE(go::file && go::file->panel());
    // Day, month and year, then hour and minute, each padded to two digits: 10:05 gives 1005 and
    // the first day gives 01.
    EXPECT_EQ(go::file->panel()->nameField()->text(), "TRACE-LOG-01-12-2015-1005.txt");
    go::file.reset();
    EXPECT_EQ(stage.numChildren(), 0) << "a dropped reference closes its panel";
}

}  // namespace
