/*
 * Checks the ranking client YxHome: what it posts, which server it picks, and how it reads a score
 * post's reply into the stored GameServerVO settings. Each test starts from settings at version 3
 * with interval 150 and factor 120, and reads them back as a Settings triple. A reply changes them
 * only when it is a JSON object with code 1 and a whole-number server_version above the stored
 * one; the player record is never touched. A taken reply shows as the NEW_PARAMS log line, and a
 * malformed one as a trace.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/app/Vorn.h"
#include "diagnostics/log/yxlog.h"
#include "platform/display/TextField.h"
#include "platform/util/Value.h"
#include "services/ranking/YxHome.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"
#include "support/LocalEndpoints.h"
#include "support/MainLoopWaits.h"
#include "support/ScopedEnvironment.h"
#include "support/TraceCapture.h"

namespace {

using platform::Value;
using services::GameRecordVO;
using services::GameServerVO;
using services::YxHome;
using testsupport::HttpReply;
using testsupport::runUntilIdle;
using testsupport::sorted;
using testsupport::sortedFields;

constexpr const char* NEW_PARAMS = "[Yxhome] new game params!";

// Settings at version 3 with the default interval and factor.
void storeSettingsAtVersion3() {
    // init replaces the stored settings wholesale, so calling it between cases restores the
    // starting point.
    GameServerVO::init(Value::object({{"server_version", 3}, {"inter_interval", 150}, {"game_global_factor", 120}}));
}

// Makes the three settings comparable as one value; the operator<< below lets gtest print them as
// version/interval/factor on failure.
struct Settings {
    int version, interval, factor;
    bool operator==(const Settings&) const = default;
};

Settings storedSettings() {
    const auto settings = GameServerVO::getInstance();
    return {settings->server_version(), settings->inter_interval(), settings->game_global_factor()};
}

std::ostream& operator<<(std::ostream& out, const Settings& settings) {
    return out << settings.version << "/" << settings.interval << "/" << settings.factor;
}

class YxHomeTest : public ::testing::Test {
protected:
    // Attaches the log field and stores the starting settings. The destructor detaches the field,
    // turns the local switch off and resets the client singleton.
    YxHomeTest() {
        diagnostics::setYxlogField(logField);
        storeSettingsAtVersion3();
    }
    ~YxHomeTest() override {
        diagnostics::setYxlogField(nullptr);
        config::Vorn::isConnectLocal = false;
        YxHome::reset();
    }

    testsupport::LocalEndpoints endpoints;
    std::shared_ptr<platform::TextField> logField = std::make_shared<platform::TextField>();
};

// The score post and the login are each pumped before the next call, so their order is fixed. Each
// carries only its own two fields.
TEST_F(YxHomeTest, PostsTheScoreAndTheLoginWithTheirFieldsOnly) {
    YxHome& home = YxHome::getInstance();
    home.init("PLAYER-1");
    home.addScore(37);
    ASSERT_TRUE(runUntilIdle());
    home.regeistUser();
    ASSERT_TRUE(runUntilIdle());

    const auto requests = endpoints.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/record/add");
    EXPECT_EQ(sortedFields(requests[0]), sorted({{"userID", "PLAYER-1"}, {"record", "37"}}));
    EXPECT_EQ(requests[1].path, "/users/login");
    EXPECT_EQ(sortedFields(requests[1]), sorted({{"userID", "PLAYER-1"}, {"location", "en-us"}}));
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    }
}

// Each case sets or unsets the production and development URL settings. isConnectLocal true picks
// the development one, false the production one, and the score is sent only when the picked
// setting is present.
TEST_F(YxHomeTest, TheConnectLocalSwitchSelectsTheDevelopmentServer) {
    const std::string production = testsupport::LocalEndpoints::settingVariable("ranking_url");
    const std::string development = testsupport::LocalEndpoints::settingVariable("ranking_dev_url");
    const struct {
        bool isConnectLocal;
        const char* productionUrl;
        const char* developmentUrl;
        bool sent;
    } cases[] = {
        {false, "http://127.0.0.1", nullptr, true},
        {true, "http://127.0.0.1", nullptr, false},
        {true, nullptr, "http://127.0.0.1", true},
        {false, nullptr, "http://127.0.0.1", false},
    };
    for (const auto& [isConnectLocal, productionUrl, developmentUrl, sent] : cases) {
        SCOPED_TRACE(isConnectLocal ? "development" : "production");
        const testsupport::ScopedEnvironment productionSetting(production.c_str(), productionUrl);
        const testsupport::ScopedEnvironment developmentSetting(development.c_str(), developmentUrl);
        config::Vorn::isConnectLocal = isConnectLocal;
        const std::size_t before = endpoints.server.requests().size();
        YxHome::getInstance().addScore(5);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(endpoints.requestsAfter(before).size(), sent ? 1u : 0u);
    }
}

// Whether the setting is unset or not a number, the port stays :901; a non-number is also traced.
TEST_F(YxHomeTest, TheRankingPortIsASetting) {
    const std::string variable = testsupport::LocalEndpoints::settingVariable("ranking_port");
    const testsupport::TraceCapture trace;
    {
        const testsupport::ScopedEnvironment unset(variable.c_str(), nullptr);
        EXPECT_EQ(YxHome::port(), ":901");
    }
    const testsupport::ScopedEnvironment invalid(variable.c_str(), "90x");
    EXPECT_EQ(YxHome::port(), ":901");
    EXPECT_TRUE(trace.contains("ranking_port")) << "a port that is not a number is traced";
}

// Each row restarts from version 3 and answers a score post with its body. A string interval or a
// boolean factor is traced and keeps its old value, while the version still moves to 4. A negative
// interval becomes 0 and a factor of 0 becomes 50. An interval of 1e12 is capped at 2147483647 and
// a factor of 1000 at 300. The reply's bestScore and mGUID are ignored, as checked after the loop.
TEST_F(YxHomeTest, OnlyANewerCodeOneReplyChangesTheStoredSettingsAndNeverThePlayerRecord) {
    GameRecordVO::init(Value::object({{"isFirstTime", false}, {"bestScore", 50}, {"mGUID", "KEEP-ID"}}));
    const Settings unchanged{3, 150, 120};
    const std::string newer =
        R"({"code":1,"server_version":4,"inter_interval":90,"game_global_factor":200,"bestScore":9999,"mGUID":"EVIL"})";
    const struct {
        int status;
        std::string body;
        Settings settings;
        bool taken;
        bool traced;
    } replies[] = {
        {200, newer, {4, 90, 200}, true, false},
        {200, R"({"code":1,"server_version":0,"inter_interval":90})", unchanged, false, false},
        {200, R"({"code":1,"inter_interval":90})", unchanged, false, false},
        {200, R"({"code":1,"server_version":3,"inter_interval":90})", unchanged, false, false},
        {200, R"({"code":1,"server_version":2.5,"inter_interval":90})", unchanged, false, true},
        {200, R"({"code":1,"server_version":"abc","inter_interval":90})", unchanged, false, true},
        {200, R"({"code":2,"server_version":9,"zero_num":4,"one_more_num":1,"inter_interval":90})", unchanged, false, false},
        {200, R"({"server_version":9,"inter_interval":90})", unchanged, false, false},
        {200, "not json", unchanged, false, true},
        {200, "", unchanged, false, true},
        {200, R"([{"code":1,"server_version":9}])", unchanged, false, true},
        {200, R"({"code":1,"server_version":4,"inter_interval":"90","game_global_factor":true})", {4, 150, 120}, true, true},
        {200, R"({"code":1,"server_version":5,"inter_interval":-20,"game_global_factor":0})", {5, 0, 50}, true, false},
        {200, R"({"code":1,"server_version":6,"inter_interval":1e12,"game_global_factor":1000})", {6, 2147483647, 300}, true,
         false},
        {500, newer, unchanged, false, false},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(std::to_string(reply.status) + " " + reply.body);
        storeSettingsAtVersion3();
        logField->setText("");
        // A 500 status carrying the newer body leaves the settings unchanged, so the status is
        // checked before the body is used.
        endpoints.server.reply("/record/add", HttpReply{reply.status, {{"Content-Type", "application/json"}}, reply.body, 0});
        const testsupport::TraceCapture trace;
        YxHome::getInstance().addScore(10);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(storedSettings(), reply.settings);
        EXPECT_EQ(logField->text().find(NEW_PARAMS) != std::string::npos, reply.taken);
        EXPECT_EQ(trace.contains("[Yxhome]"), reply.traced);
    }
    const auto record = GameRecordVO::getInstance();
    EXPECT_EQ(record->bestScore(), 50);
    EXPECT_EQ(record->mGUID(), "KEEP-ID");
}

// The first reply takes version 4 and factor 150. The factor is then set back to 120 locally, and
// the identical second reply is no longer newer than version 4, so the factor stays 120.
TEST_F(YxHomeTest, AReplyIsTakenOnce) {
    endpoints.server.reply("/record/add",
                           HttpReply{200, {}, R"({"code":1,"server_version":4,"game_global_factor":150})", 0});
    YxHome::getInstance().addScore(1);
    ASSERT_TRUE(runUntilIdle());
    GameServerVO::getInstance()->updateFromServer(Value::object({{"game_global_factor", 120}}));
    YxHome::getInstance().addScore(2);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(storedSettings(), (Settings{4, 150, 120})) << "the second reply is not newer than the stored version";
}

// Starting from empty settings, which read back as 0/150/120, only a version that fits an int
// exactly is taken. 2147483647 is taken; 0.5, 2147483648, 4294967297 (2^32 + 1, which would wrap
// to 1 if cut to 32 bits), -1 and 1e300 are each dropped with exactly one trace.
TEST_F(YxHomeTest, OnlyAVersionTheSettingsReadBackExactlyIsTaken) {
    const struct {
        std::string version;
        bool taken;
    } cases[] = {
        {"2147483647", true}, {"0.5", false}, {"2147483648", false},
        {"4294967297", false}, {"-1", false}, {"1e300", false},
    };
    for (const auto& [version, taken] : cases) {
        SCOPED_TRACE(version);
        GameServerVO::init(Value::null());
        logField->setText("");
        const std::string reply = R"({"code":1,"inter_interval":90,"server_version":)" + version + "}";
        endpoints.server.reply("/record/add", HttpReply{200, {}, reply, 0});
        const testsupport::TraceCapture trace;
        YxHome::getInstance().addScore(10);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(storedSettings(), (taken ? Settings{2147483647, 90, 120} : Settings{0, 150, 120}));
        EXPECT_EQ(logField->text().find(NEW_PARAMS) != std::string::npos, taken);
        EXPECT_EQ(trace.lines().size(), taken ? 0u : 1u) << "a dropped reply is traced once";
    }
}

// The sixth reply field is length minus the body size, so the reply totals length bytes. At
// REPLY_LIMIT the reply is taken; one byte more fails the request with a single trace and leaves
// version 3.
TEST_F(YxHomeTest, AReplyLongerThanTheLimitFailsItsRequestWithOneTrace) {
    const std::string newer = R"({"code":1,"server_version":4,"inter_interval":90})";
    for (const std::size_t length : {YxHome::REPLY_LIMIT, YxHome::REPLY_LIMIT + 1}) {
        SCOPED_TRACE(length);
        storeSettingsAtVersion3();
        endpoints.server.reply("/record/add", HttpReply{200, {}, newer, 0, 0, length - newer.size()});
        const testsupport::TraceCapture trace;
        YxHome::getInstance().addScore(10);
        ASSERT_TRUE(runUntilIdle());
        const bool taken = length <= YxHome::REPLY_LIMIT;
        EXPECT_EQ(storedSettings(), (taken ? Settings{4, 90, 120} : Settings{3, 150, 120}));
        EXPECT_EQ(trace.lines().size(), taken ? 0u : 1u);
    }
}

// gzip in either Transfer-Encoding or Content-Encoding fails the request, with or without a 1 GiB
// bomb (1u << 30 bytes). It leaves exactly one trace naming the URL, and the settings stay at
// version 3.
TEST_F(YxHomeTest, ACompressedReplyFailsItsRequestWithOneTrace) {
    const std::string newer = R"({"code":1,"server_version":4,"inter_interval":90})";
    const struct {
        const char* header;
        std::size_t bombBytes;
    } cases[] = {{"Transfer-Encoding", 0}, {"Transfer-Encoding", 1u << 30}, {"Content-Encoding", 0}};
    for (const auto& [header, bombBytes] : cases) {
        SCOPED_TRACE(std::string(header) + (bombBytes ? ", bomb" : ""));
        storeSettingsAtVersion3();
        endpoints.server.reply("/record/add", HttpReply{200, {{header, "gzip"}}, newer, 0, 0, bombBytes, false, true});
        const testsupport::TraceCapture trace;
        YxHome::getInstance().addScore(10);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(storedSettings(), (Settings{3, 150, 120}));
        EXPECT_EQ(trace.lines(), std::vector<std::string>{"[platform] HTTP reply dropped: it is encoded as gzip, which "
                                                          "was not asked for. URL: " +
                                                          endpoints.server.url("/record/add")});
    }
}

// Every redirect status is traced as not followed. The second server named in Location receives
// nothing, so neither the player id nor the score leaves the configured server.
TEST_F(YxHomeTest, ARedirectedScoreGoesNowhereElse) {
    testsupport::LocalHttpServer elsewhere;
    elsewhere.reply("/record/add", HttpReply{200, {}, R"({"code":1,"server_version":4,"inter_interval":90})", 0});
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        endpoints.server.reply("/record/add", HttpReply{status, {{"Location", elsewhere.url("/record/add")}}, "", 0});
        const testsupport::TraceCapture trace;
        YxHome::getInstance().addScore(37);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(trace.lines(), std::vector<std::string>{"[platform] HTTP redirect not followed: status " +
                                                          std::to_string(status) + ". URL: " +
                                                          endpoints.server.url("/record/add")});
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "neither the player id nor the score went elsewhere";
    EXPECT_EQ(storedSettings(), (Settings{3, 150, 120}));
}

// A record initialised from an empty Value still has an mGUID, and that mGUID is sent as the
// userID of the score post.
TEST_F(YxHomeTest, ThePlayerRecordHandsItsIdToTheClient) {
    GameRecordVO::init(Value());
    YxHome::getInstance().addScore(3);
    ASSERT_TRUE(runUntilIdle());
    const auto requests = endpoints.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(sortedFields(requests[0]),
              sorted({{"userID", GameRecordVO::getInstance()->mGUID()}, {"record", "3"}}));
}

}  // namespace
