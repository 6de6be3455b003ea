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

// The setting "vsync" as the window reads it, from QUARTZMEADOW_VSYNC over settings.json: on or off
// in any letter case, empty for unset, anything else traced once by value and taken for on.
TEST(VerticalSyncSetting, OnOrOffInAnyCaseEmptyIsUnsetAndOtherValuesAreTracedAndLeaveItOn) {
    const std::string traced = "\": on or off expected; vertical sync stays on";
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
        {"", "{}", true, {}},
        {"", R"({"vsync": "off"})", false, {}},
        {nullptr, R"({"vsync": ""})", true, {}},
        {"On", R"({"vsync": "off"})", true, {}},
        {"banana", "{}", true, {"[Settings] \"vsync\" is \"banana" + traced}},
        {"banana", R"({"vsync": "off"})", true, {"[Settings] \"vsync\" is \"banana" + traced}},
        {" off", "{}", true, {"[Settings] \"vsync\" is \" off" + traced}},
        {"off\n", "{}", true, {"[Settings] \"vsync\" is \"off\\n" + traced}},
        {"3", "{}", true, {"[Settings] \"vsync\" is \"3" + traced}},
        {nullptr, R"({"vsync": 3})", true, {"[Settings] \"vsync\" is \"3" + traced}},
        {nullptr, R"({"vsync": 0})", true, {"[Settings] \"vsync\" is \"0" + traced}},
        {nullptr, R"({"vsync": "false"})", true, {"[Settings] \"vsync\" is \"false" + traced}},
    };
    for (const auto& example : cases) {
        const testsupport::TemporaryStorage storage;
        const testsupport::VerticalSyncSources sources(storage, example.variable, example.file);
        const std::string& label = sources.label();
        const testsupport::TraceCapture traces;
        EXPECT_EQ(game::VerticalSyncSetting::wanted(), example.wanted) << label;
        EXPECT_EQ(traces.lines(), example.traces) << label;
    }
    platform::Settings::reload();
}

// A member of the file that is neither text nor a number is the settings' own trace, and no second.
TEST(VerticalSyncSetting, AFileMemberOfAnotherKindIsTracedOnceAndLeavesItOn) {
    const testsupport::TemporaryStorage storage;
    storage.writeFile("settings.json", R"({"vsync": false})");
    platform::Settings::reload();
    const testsupport::ScopedEnvironment variable("QUARTZMEADOW_VSYNC", nullptr);
    const testsupport::TraceCapture traces;
    EXPECT_TRUE(game::VerticalSyncSetting::wanted());
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_NE(traces.lines().front().find("\"vsync\""), std::string::npos) << traces.lines().front();
    platform::Settings::reload();
}

}  // namespace
