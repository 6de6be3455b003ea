// The script of a headless run: its actions in frame order, and errors that say which line is
// wrong, how, and what it holds.
#include "game/headless/HeadlessScript.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/util/Error.h"
#include "support/TempFolder.h"

namespace {

using game::HeadlessScript;
using Kind = game::HeadlessScript::Kind;

// The message of the error that reading `text` raises, or "accepted".
std::string errorOf(const std::string& text) {
    try {
        HeadlessScript::parse(text);
    } catch (const platform::ArgumentError& error) {
        return error.message();
    }
    return "accepted";
}

TEST(HeadlessScriptText, ParsesActionsInFrameOrderAndRefusesWhatItDoesNotKnow) {
    const HeadlessScript script = HeadlessScript::parse(
        "# a run\n300 screenshot shot.png\n10 press up\n\n20 release up\n30 tap touch_arrow_down\n400 stop\n");
    ASSERT_EQ(script.actions().size(), 5u);
    EXPECT_EQ(script.actions()[0].frame, 10);
    EXPECT_EQ(script.actions()[0].kind, Kind::Press);
    EXPECT_EQ(script.actions()[3].argument, "shot.png");
    for (const char* bad : {"0 press up", "x press up", "10 jump", "10 press left", "10 tap", "10 screenshot",
                            "12abc stop"}) {
        EXPECT_THROW(HeadlessScript::parse(bad), platform::ArgumentError) << bad;
    }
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
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(errorOf(text), error) << text;
}

TEST(HeadlessScriptText, AFileIsReadWithItsPathInErrorsAndAFolderIsNoScript) {
    const testsupport::TempFolder folder;
    folder.write("run.txt", "10 press up\n20 stop\n");
    EXPECT_EQ(HeadlessScript::read(folder.native("run.txt")).actions().size(), 2u);
    folder.write("bad.txt", "10 press up\n20 jump\n");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.native("bad.txt"), folder.native("bad.txt") + ":2: unknown action: \"20 jump\""},
        {folder.native(), "the script " + folder.native() + " is a folder"},
        {folder.native("missing.txt"), "cannot read the script " + folder.native("missing.txt")},
    };
    for (const auto& [path, error] : cases) {
        try {
            HeadlessScript::read(path);
            ADD_FAILURE() << path << " was read";
        } catch (const platform::ArgumentError& thrown) {
            EXPECT_EQ(thrown.message(), error);
        }
    }
}

}  // namespace
