// The script of a headless run: its actions in frame order, and errors that say which line is
// wrong, how, and what it holds.
#include "game/headless/HeadlessScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/util/Error.h"
#include "support/TempFolder.h"

namespace {

using game::HeadlessScript;
using Kind = game::HeadlessScript::Kind;

// The message of the error that reading `text` raises, or "accepted".
std::string errorOf(const std::string& text) {
    // Only platform::ArgumentError is caught, so any other exception escapes and fails the test,
    // while a parse that returns normally yields the "accepted" marker that the case tables
    // compare against.
    try {
        HeadlessScript::parse(text);
    } catch (const platform::ArgumentError& error) {
        return error.message();
    }
    return "accepted";
}

// The message of the error that reading the script file at `path` raises, or "accepted".
std::string readError(const std::string& path) {
    // Mirrors errorOf but goes through read, so file checks such as type, size and the stop line
    // are exercised along with parsing.
    try {
        HeadlessScript::read(path);
    } catch (const platform::ArgumentError& error) {
        return error.message();
    }
    return "accepted";
}

// Builds the expected escaped text for a run of identical bytes, for example 71 copies of "\\x80".
std::string repeatedEscape(const std::string& escape, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += escape;
    return text;
}

// Blank lines and lines starting with # are skipped, and the actions come back sorted by frame
// rather than by line order.
TEST(HeadlessScriptText, ParsesActionsInFrameOrderAndRefusesWhatItDoesNotKnow) {
    const HeadlessScript script = HeadlessScript::parse(
        "# a run\n300 screenshot shot.png\n10 press up\n\n20 release up\n30 tap touch_arrow_down\n400 stop\n");
    // Sorted, the frames are 10, 20, 30, 300 and 400, so index 3 is the screenshot and holds its
    // file name as the argument.
    ASSERT_EQ(script.actions().size(), 5u);
    EXPECT_EQ(script.actions()[0].frame, 10);
    EXPECT_EQ(script.actions()[0].kind, Kind::Press);
    EXPECT_EQ(script.actions()[3].argument, "shot.png");
    // Each of these is refused: a frame of zero, a frame that is not a number, an unknown action,
    // a key press does not accept, a missing argument, and digits followed by letters.
    for (const char* bad : {"0 press up", "x press up", "10 jump", "10 press left", "10 tap", "10 screenshot",
                            "12abc stop"}) {
        EXPECT_THROW(HeadlessScript::parse(bad), platform::ArgumentError) << bad;
    }
}

TEST(HeadlessScriptText, KeysGoDownAndUpByTheirNamesWithTheKeyboardsCodes) {
    const HeadlessScript script = HeadlessScript::parse("5 keydown enter\n6 keyup w\n");
    ASSERT_EQ(script.actions().size(), 2u);
    EXPECT_EQ(script.actions()[0].kind, Kind::KeyDown);
    EXPECT_EQ(script.actions()[0].argument, "enter");
    EXPECT_EQ(script.actions()[1].kind, Kind::KeyUp);
    // The arrow keys carry a character code of 0, and the letter and control keys carry their own
    // character.
    const struct {
        const char* name;
        std::uint32_t keyCode;
        std::uint32_t charCode;
    } keys[] = {{"up", 38, 0},      {"down", 40, 0},     {"w", 87, 'w'},      {"s", 83, 's'},
                {"enter", 13, '\r'}, {"space", 32, ' '}, {"escape", 27, 27}, {"p", 80, 'p'},
                {"l", 76, 'l'}};
    for (const auto& [name, keyCode, charCode] : keys) {
        const auto key = HeadlessScript::keyNamed(name);
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(key->keyCode, keyCode) << name;
        EXPECT_EQ(key->charCode, charCode) << name;
    }
    // A name outside the table yields an empty result rather than an error.
    EXPECT_FALSE(HeadlessScript::keyNamed("left"));
}

TEST(HeadlessScriptText, AnErrorNamesTheLineAndWhatIsWrongAndQuotesTheLineSafely) {
    const std::string longName(100, 'n');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"# a run\n\n10 press up\n20 jump\n", "script:4: unknown action: \"20 jump\""},
        {"10 screenshot my shot.png", "script:1: words after the last argument: \"10 screenshot my shot.png\""},
        {"10 stop now\r", "script:1: words after the last argument: \"10 stop now\\x0D\""},
        {"100000 stop", "accepted"},
        {"100001 stop", "script:1: the frame number is above the frame limit 100000: \"100001 stop\""},
        {"99999999999999999999 stop",
         "script:1: the frame number is above the frame limit 100000: \"99999999999999999999 stop\""},
        {"-99999999999999999999 stop",
         "script:1: a frame number of 1 or more is needed: \"-99999999999999999999 stop\""},
        {"10 jump \x1B[2J" + longName, "script:1: unknown action: \"10 jump \\x1B[2J" + longName.substr(0, 68) + "\"..."},
        {"10 jump é" + longName, "script:1: unknown action: \"10 jump é" + longName.substr(0, 71) + "\"..."},
        {"10 jump \xC2\x9B" "2J\x9B" "2J", "script:1: unknown action: \"10 jump \\u009B2J\\x9B2J\""},
        {"10 keydown left", "script:1: the key is up, down, w, s, enter, space, escape, p or l: \"10 keydown left\""},
        {"10 keyup", "script:1: missing argument: \"10 keyup\""},
        {"10 bogus " + std::string(200000, '\x80'),
         "script:1: unknown action: \"10 bogus " + repeatedEscape("\\x80", 71) + "\"..."},
    };
    // Streaming the input after the check makes a failed case name the text that caused it.
    for (const auto& [text, error] : cases) EXPECT_EQ(errorOf(text), error) << text;
}

// A file error is prefixed by its path instead of "script", and a control byte in the path is
// escaped the same way as in a quoted line.
TEST(HeadlessScriptText, AFileIsReadWithItsPathInErrorsAndAFolderIsNoScript) {
    const testsupport::TempFolder folder;
    folder.write("run.txt", "10 press up\n20 stop\n");
    EXPECT_EQ(HeadlessScript::read(folder.native("run.txt")).actions().size(), 2u);
    folder.write("bad.txt", "10 press up\n20 jump\n");
    folder.write("odd\x1B]0;title\x07.txt", "10 jump\n");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.native("bad.txt"), folder.native("bad.txt") + ":2: unknown action: \"20 jump\""},
        {folder.native(), "the script " + folder.native() + " is a folder"},
        {folder.native("missing.txt"), "cannot read the script " + folder.native("missing.txt")},
        {folder.native("odd\x1B]0;title\x07.txt"),
         folder.native("odd\\x1B]0;title\\x07.txt") + ":1: unknown action: \"10 jump\""},
        {folder.native("gone\x1B[2J"), "cannot read the script " + folder.native("gone\\x1B[2J")},
        {folder.native("gone\xC2\x9B" "2J\xFF"), "cannot read the script " + folder.native("gone\\u009B2J\\xFF")},
    };
    // The expected messages for missing files show that the path is escaped even when the file
    // cannot be opened.
    for (const auto& [path, error] : cases) EXPECT_EQ(readError(path), error);
}

// Besides the size check, a file must be a regular file and must hold a stop action, even when it
// is empty.
TEST(HeadlessScriptText, OnlyARegularFileOfAtMostOneMiBThatStopsIsAScript) {
    const testsupport::TempFolder folder;
    const std::string stop = "1 stop\n";
    // The size is MAX_FILE_BYTES minus 8 for the padding, plus 1 for the newline and 7 for the
    // stop line, which is exactly the limit. The next file is one byte more.
    folder.write("largest.txt", std::string(HeadlessScript::MAX_FILE_BYTES - stop.size() - 1, '#') + "\n" + stop);
    folder.write("larger.txt", std::string(HeadlessScript::MAX_FILE_BYTES - stop.size(), '#') + "\n" + stop);
    folder.write("sparse.txt", "");
    // The file is 2 GiB long without any bytes being written, so the size check alone must refuse
    // it.
    std::filesystem::resize_file(folder.path() / "sparse.txt", std::uintmax_t{2} << 30);
    // The link itself is a regular path, but the expected error shows that its target's type is
    // what is checked.
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.txt");
    // A named pipe is made so that a non-regular file that could block on reading is also covered.
    ASSERT_EQ(::mkfifo(folder.native("pipe.txt").c_str(), 0600), 0);
    folder.write("empty.txt", "");
    folder.write("comments.txt", "# a run\n\n   # with no end\n");
    folder.write("endless.txt", "10 press up\n20 release up\n");
    // Builds the common "the script <path>" start of the expected messages.
    const auto named = [&folder](const char* name) { return "the script " + folder.native(name); };
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.native("largest.txt"), "accepted"},
        {folder.native("larger.txt"), named("larger.txt") + " is larger than 1 MiB"},
        {folder.native("sparse.txt"), named("sparse.txt") + " is larger than 1 MiB"},
        {"/dev/zero", "the script /dev/zero is not a regular file"},
        {folder.native("zero.txt"), named("zero.txt") + " is not a regular file"},
        {folder.native("pipe.txt"), named("pipe.txt") + " is not a regular file"},
        {"/dev/null", "the script /dev/null is not a regular file"},
        {folder.native("empty.txt"), named("empty.txt") + " has no stop line, so its run could never end"},
        {folder.native("comments.txt"), named("comments.txt") + " has no stop line, so its run could never end"},
        {folder.native("endless.txt"), named("endless.txt") + " has no stop line, so its run could never end"},
    };
    for (const auto& [path, error] : cases) EXPECT_EQ(readError(path), error);
}

}  // namespace
