/*
 * Tests Settings, which reads settings.json from the storage directory on each reload() and lets a
 * prefixed, upper-case environment variable override each key. The fixture writes the file into a
 * TemporaryStorage and reloads, and it reloads again on teardown so no test sees another's file.
 * Damaged, oversized or odd files are checked through TraceCapture: each one yields a single trace
 * line naming its path and the use of the defaults, while a bad member drops only itself.
 */
#include "platform/system/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

using platform::Settings;
using testsupport::ScopedEnvironment;
using namespace std::string_literals;

// A storage directory holding `content` as the settings file, read afresh.
class SettingsTest : public ::testing::Test {
protected:
    // Writing alone does not change what get() returns; reload() makes Settings read the new
    // content.
    void useFile(const std::string& content) {
        storage.writeFile("settings.json", content);
        Settings::reload();
    }
    void TearDown() override { Settings::reload(); }

    testsupport::TemporaryStorage storage;
};

// An environment variable replaces the file's value for its key, an unset variable leaves the
// file's value, and a number comes back as text. A variable set to the empty string still counts
// for get(), unlike findNonEmpty below.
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
    // The origin of a value from the file names the key and the file's path, while the origin of a
    // value from the environment is the variable's name.
    const std::string fileOrigin = "\"vsync\" of " + (storage.storageDirectory() / "settings.json").string();
    for (const auto& example : cases) {
        useFile(example.file);
        const ScopedEnvironment variable("QUARTZMEADOW_VSYNC", example.variable);
        const std::string label = std::string(example.variable ? "\"" + std::string(example.variable) + "\"" : "unset") +
                                  " over " + example.file;
        const std::optional<Settings::Setting> found = Settings::findNonEmpty("vsync");
        EXPECT_EQ(found ? std::optional<std::string>(found->value.toString()) : std::nullopt, example.nonEmpty) << label;
        EXPECT_EQ(Settings::get("vsync"), example.plain) << label;
        // Source and origin exist only for a found value, so cases where nothing is found stop
        // here.
        if (!found) continue;
        EXPECT_EQ(found->fromEnvironment, example.from == From::Environment) << label;
        EXPECT_EQ(found->origin, example.from == From::Environment ? "QUARTZMEADOW_VSYNC" : fileOrigin) << label;
    }
}

// A damaged file is named in one line that says what is wrong with it (and, for text that is not
// JSON, where, the column counting characters), and none of its settings count.
TEST_F(SettingsTest, ADamagedFileIsTracedInOneLineSayingWhatIsWrongAndWhere) {
    // Each damage kind makes a different path: Text writes bytes, Folder and Pipe put a directory
    // or a FIFO where the file belongs, and LinkLoop makes a symlink to its own name, so it cannot
    // be opened. The NUL case uses the s suffix so the bytes after the NUL stay, and the closing
    // brace ends at column 17, putting the NUL at 18. In the third case the multi-byte character
    // counts as one column, which puts the bad quote at 12. The 600-deep array passes the
    // 512-level limit.
    enum class Damage { Text, Folder, LinkLoop, Pipe };
    const struct {
        const char* name;
        Damage damage;
        std::string content;
        const char* traced;  // after the file's path
    } cases[] = {
        {"not JSON at all", Damage::Text, "ga_id = XY-12345678-9\n", " is not valid JSON at line 1, column 1"},
        {"a bad value further on", Damage::Text, "{\n  \"ga_id\": \"XY-1\",\n  \"na\xC3\xAFve\": 'x'\n}",
         " is not valid JSON at line 3, column 12"},
        {"a NUL byte after the object", Damage::Text, "{\"ga_id\": \"XY-1\"}\0{}"s,
         " is not valid JSON at line 1, column 18"},
        {"truncated", Damage::Text, "{\"ga_id\": \"XY-1\",\n\"vsync\": ",
         " is not valid JSON: it ends too soon, at line 2, column 10"},
        {"empty", Damage::Text, "", " is not valid JSON: it ends too soon, at line 1, column 1"},
        {"nested too deep", Damage::Text, std::string(600, '[') + std::string(600, ']'),
         " nests deeper than 512 levels"},
        {"a JSON array", Damage::Text, R"(["ga_id", "XY-1"])", " is not a JSON object"},
        {"a folder", Damage::Folder, "", " is a folder"},
        {"a pipe", Damage::Pipe, "", " is not a regular file"},
        {"unreadable: a link to itself", Damage::LinkLoop, "", " cannot be read"},
    };
    const std::filesystem::path file = storage.storageDirectory() / "settings.json";
    for (const auto& example : cases) {
        // remove_all clears whatever the previous case left, including a folder, before the next
        // kind is made.
        std::filesystem::remove_all(file);
        switch (example.damage) {
        case Damage::Text: storage.writeFile("settings.json", example.content); break;
        case Damage::Folder: std::filesystem::create_directory(file); break;
        case Damage::LinkLoop: std::filesystem::create_symlink("settings.json", file); break;
        case Damage::Pipe: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << std::strerror(errno); break;
        }
        // The capture opens before reload() so the one line it holds is the trace for this file;
        // get() then finds nothing, because none of a damaged file's settings count.
        const testsupport::TraceCapture traces;
        Settings::reload();
        EXPECT_EQ(Settings::get("ga_id"), std::nullopt) << example.name;
        const std::string expected = "[Settings] " + file.string() + example.traced + "; the defaults are used";
        EXPECT_EQ(traces.lines(), std::vector<std::string>{expected}) << example.name;
    }
}

// A member whose value is an array is traced by name and dropped, while the other members stay; a
// null member likewise leaves the rest readable.
TEST_F(SettingsTest, AMemberOfAnotherKindIsTracedAndIgnoredAlone) {
    const testsupport::TraceCapture traces;
    useFile(R"({"ga_id": [true], "banner_id": "kept"})");
    EXPECT_EQ(Settings::get("ga_id"), std::nullopt);
    EXPECT_EQ(Settings::get("banner_id"), "kept") << "one bad member leaves the others";
    EXPECT_TRUE(traces.contains("\"ga_id\"")) << "the member is named";

    useFile(R"({"ga_id": null, "banner_id": "kept"})");
    EXPECT_EQ(Settings::get("banner_id"), "kept");
}

// Pads a valid object to exactly MAX_FILE_SIZE bytes and to one byte more, since the padding is
// the size minus the head and tail. At the limit the file is read with no trace; one byte over, it
// is refused whole with one trace.
TEST_F(SettingsTest, AFileOverOneMebibyteIsRefusedWithOneTrace) {
    const std::string head = R"({"ga_id": "kept", "pad": ")";
    const std::string tail = "\"}";
    for (const std::size_t size : {Settings::MAX_FILE_SIZE, Settings::MAX_FILE_SIZE + 1}) {
        const testsupport::TraceCapture traces;
        useFile(head + std::string(size - head.size() - tail.size(), 'x') + tail);
        const bool refused = size > Settings::MAX_FILE_SIZE;
        EXPECT_EQ(Settings::get("ga_id"), refused ? std::nullopt : std::optional<std::string>("kept")) << size;
        const std::string traced = "[Settings] " + (storage.storageDirectory() / "settings.json").string() +
                                   " is larger than 1 MiB; the defaults are used";
        EXPECT_EQ(traces.lines(), refused ? std::vector<std::string>{traced} : std::vector<std::string>{}) << size;
    }
}

// With no file written to the fixture's storage, reload() leaves every key unset.
TEST_F(SettingsTest, NoFileMeansNoSettings) {
    Settings::reload();
    EXPECT_EQ(Settings::get("ga_id"), std::nullopt);
}

// The name is the prefix plus the key in upper case, with dots and hyphens turned into
// underscores, so ranking.server-2 ends in RANKING_SERVER_2.
TEST(SettingsNames, EnvironmentNamesAreUpperCaseWithUnderscores) {
    EXPECT_EQ(Settings::environmentName("ga_id"), "QUARTZMEADOW_GA_ID");
    EXPECT_EQ(Settings::environmentName("ranking.server-2"), "QUARTZMEADOW_RANKING_SERVER_2");
}

}  // namespace
