#include "game/app/VerticalSyncSetting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Settings.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"
#include "support/VerticalSyncSources.h"

namespace {

// The line naming a value not understood, from the environment variable or from the file (FILE
// stands for its path).
std::string variableSays(const std::string& shown) {
    return "[Settings] QUARTZMEADOW_VSYNC is " + shown + ": on or off expected; vertical sync stays on";
}

std::string fileSays(const std::string& shown) {
    return "[Settings] \"vsync\" of FILE is " + shown + ": \"on\", \"off\", true or false expected; vertical sync stays on";
}

// The setting "vsync" as the window reads it, from QUARTZMEADOW_VSYNC over settings.json: on or off
// in any letter case, in the file also true or false, empty for unset, anything else traced once,
// naming where it came from and the value, and taken for on.
TEST(VerticalSyncSetting, OnOrOffInAnyCaseTrueOrFalseInTheFileEmptyIsUnsetAndOtherValuesAreTracedAndLeaveItOn) {
    const struct {
        const char* variable;  // QUARTZMEADOW_VSYNC; null: unset
        const char* file;      // settings.json
        bool wanted;
        std::vector<std::string> traces;
    } cases[] = {
        {"on", "{}", true, {}},
        {"ON", "{}", true, {}},
        {"Off", "{}", false, {}},
        {"off", "{}", false, {}},
        {"oFF", R"({"vsync": "on"})", false, {}},
        {nullptr, "{}", true, {}},
        {nullptr, R"({"vsync": "off"})", false, {}},
        {nullptr, R"({"vsync": "OFF"})", false, {}},
        {nullptr, R"({"vsync": "On"})", true, {}},
        {nullptr, R"({"vsync": false})", false, {}},
        {nullptr, R"({"vsync": true})", true, {}},
        {"", "{}", true, {}},
        {"", R"({"vsync": "off"})", false, {}},
        {"", R"({"vsync": false})", false, {}},
        {nullptr, R"({"vsync": ""})", true, {}},
        {"On", R"({"vsync": "off"})", true, {}},
        {"on", R"({"vsync": false})", true, {}},
        {"banana", "{}", true, {variableSays("\"banana\"")}},
        {"banana", R"({"vsync": "off"})", true, {variableSays("\"banana\"")}},
        {" off", "{}", true, {variableSays("\" off\"")}},
        {"off\n", "{}", true, {variableSays("\"off\\n\"")}},
        {"3", "{}", true, {variableSays("\"3\"")}},
        {"false", R"({"vsync": false})", true, {variableSays("\"false\"")}},
        {nullptr, R"({"vsync": 3})", true, {fileSays("3")}},
        {nullptr, R"({"vsync": 0})", true, {fileSays("0")}},
        {nullptr, R"({"vsync": "false"})", true, {fileSays("\"false\"")}},
        {"", R"({"vsync": "banana"})", true, {fileSays("\"banana\"")}},
    };
    for (const auto& example : cases) {
        const testsupport::TemporaryStorage storage;
        const testsupport::VerticalSyncSources sources(storage, example.variable, example.file);
        const std::string& label = sources.label();
        const std::string file = (storage.storageDirectory() / "settings.json").string();
        std::vector<std::string> expected = example.traces;
        for (std::string& line : expected) {
            if (const std::size_t at = line.find("FILE"); at != std::string::npos) line.replace(at, 4, file);
        }
        const testsupport::TraceCapture traces;
        EXPECT_EQ(game::VerticalSyncSetting::wanted(), example.wanted) << label;
        EXPECT_EQ(traces.lines(), expected) << label;
    }
    platform::Settings::reload();
}

// A member of the file that is neither text, a number nor a boolean is the settings' own trace, and
// no second.
TEST(VerticalSyncSetting, AFileMemberOfAnotherKindIsTracedOnceAndLeavesItOn) {
    const testsupport::TemporaryStorage storage;
    storage.writeFile("settings.json", R"({"vsync": null})");
    platform::Settings::reload();
    const testsupport::ScopedEnvironment variable("QUARTZMEADOW_VSYNC", nullptr);
    const testsupport::TraceCapture traces;
    EXPECT_TRUE(game::VerticalSyncSetting::wanted());
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_NE(traces.lines().front().find("\"vsync\""), std::string::npos) << traces.lines().front();
    platform::Settings::reload();
}

}  // namespace
