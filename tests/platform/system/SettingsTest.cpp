#include "platform/system/Settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

using platform::Settings;
using testsupport::ScopedEnvironment;

// A storage directory holding `content` as the settings file, read afresh.
class SettingsTest : public ::testing::Test {
protected:
    void useFile(const std::string& content) {
        storage.writeFile("settings.json", content);
        Settings::reload();
    }
    void TearDown() override { Settings::reload(); }

    testsupport::TemporaryStorage storage;
};

TEST_F(SettingsTest, TheEnvironmentOverridesTheFile) {
    useFile(R"({"ga_id": "XY-12345678-9", "ranking_port": 901, "banner_id": "from file"})");
    const ScopedEnvironment banner("QUARTZMEADOW_BANNER_ID", "from environment");
    const ScopedEnvironment missing("QUARTZMEADOW_GA_ID", nullptr);

    EXPECT_EQ(Settings::get("ga_id"), "XY-12345678-9");
    EXPECT_EQ(Settings::get("ranking_port"), "901") << "numbers read as the runtime writes them";
    EXPECT_EQ(Settings::get("banner_id"), "from environment");
    EXPECT_EQ(Settings::get("interstitial_id"), std::nullopt);
    const ScopedEnvironment only("QUARTZMEADOW_INTERSTITIAL_ID", "");
    EXPECT_EQ(Settings::get("interstitial_id"), "") << "a variable that is set counts, even empty";
}

// A switch read with findNonEmpty: an empty value, in the environment or the file, is no value, so
// an empty variable leaves what the file says; get() keeps the empty variable. A value found tells
// where it came from; the file's stays as the file holds it.
TEST_F(SettingsTest, FindNonEmptyTakesAnEmptyValueForUnsetAndTellsWhereTheValueCameFrom) {
    enum class From { Nowhere, Environment, File };
    const struct {
        const char* variable;  // null: unset
        const char* file;
        std::optional<std::string> nonEmpty;
        std::optional<std::string> plain;
        From from;
    } cases[] = {
        {nullptr, R"({})", std::nullopt, std::nullopt, From::Nowhere},
        {nullptr, R"({"vsync": "off"})", "off", "off", From::File},
        {"", R"({"vsync": "off"})", "off", "", From::File},
        {"", R"({})", std::nullopt, "", From::Nowhere},
        {nullptr, R"({"vsync": ""})", std::nullopt, "", From::Nowhere},
        {"", R"({"vsync": ""})", std::nullopt, "", From::Nowhere},
        {"on", R"({"vsync": "off"})", "on", "on", From::Environment},
        {nullptr, R"({"vsync": 3})", "3", "3", From::File},
        {nullptr, R"({"vsync": false})", "false", "false", From::File},
    };
    const std::string fileOrigin = "\"vsync\" of " + (storage.storageDirectory() / "settings.json").string();
    for (const auto& example : cases) {
        useFile(example.file);
        const ScopedEnvironment variable("QUARTZMEADOW_VSYNC", example.variable);
        const std::string label = std::string(example.variable ? "\"" + std::string(example.variable) + "\"" : "unset") +
                                  " over " + example.file;
        const std::optional<Settings::Setting> found = Settings::findNonEmpty("vsync");
        EXPECT_EQ(found ? std::optional<std::string>(found->value.toString()) : std::nullopt, example.nonEmpty) << label;
        EXPECT_EQ(Settings::get("vsync"), example.plain) << label;
        if (!found) continue;
        EXPECT_EQ(found->fromEnvironment, example.from == From::Environment) << label;
        EXPECT_EQ(found->origin, example.from == From::Environment ? "QUARTZMEADOW_VSYNC" : fileOrigin) << label;
    }
}

TEST_F(SettingsTest, MalformedFilesAndMembersAreTracedAndIgnored) {
    const struct {
        const char* content;
        const char* traced;
    } cases[] = {
        {"{\"ga_id\": ", "cannot be read"},
        {"[\"ga_id\"]", "is not a JSON object"},
        {"{\"ga_id\": [true]}", "\"ga_id\""},
    };
    for (const auto& example : cases) {
        const testsupport::TraceCapture traces;
        useFile(example.content);
        EXPECT_EQ(Settings::get("ga_id"), std::nullopt) << example.content;
        EXPECT_TRUE(traces.contains(example.traced)) << example.content;
    }

    useFile(R"({"ga_id": null, "banner_id": "kept"})");
    EXPECT_EQ(Settings::get("banner_id"), "kept") << "one bad member leaves the others";
}

TEST_F(SettingsTest, AFileOverOneMebibyteIsRefusedWithOneTrace) {
    const std::string head = R"({"ga_id": "kept", "pad": ")";
    const std::string tail = "\"}";
    for (const std::size_t size : {Settings::MAX_FILE_SIZE, Settings::MAX_FILE_SIZE + 1}) {
        const testsupport::TraceCapture traces;
        useFile(head + std::string(size - head.size() - tail.size(), 'x') + tail);
        const bool refused = size > Settings::MAX_FILE_SIZE;
        EXPECT_EQ(Settings::get("ga_id"), refused ? std::nullopt : std::optional<std::string>("kept")) << size;
        EXPECT_EQ(traces.lines().size(), refused ? 1u : 0u) << size;
    }
}

TEST_F(SettingsTest, NoFileMeansNoSettings) {
    Settings::reload();
    EXPECT_EQ(Settings::get("ga_id"), std::nullopt);
}

TEST(SettingsNames, EnvironmentNamesAreUpperCaseWithUnderscores) {
    EXPECT_EQ(Settings::environmentName("ga_id"), "QUARTZMEADOW_GA_ID");
    EXPECT_EQ(Settings::environmentName("ranking.server-2"), "QUARTZMEADOW_RANKING_SERVER_2");
}

}  // namespace
