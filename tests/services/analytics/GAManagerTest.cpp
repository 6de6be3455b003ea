/*
 * Drives the analytics client GA and its wrapper GAManager against a local server that records
 * every HTTP request, and checks what reaches it. Calls on GA or GAManager only queue hits; they
 * go out when runUntilIdle pumps the main loop, so each check of recorded requests comes after a
 * pump. Form bodies are compared as sorted name/value pairs, so field order within a hit never
 * matters. GAManager and YxHome are process-wide singletons, which the fixture resets after each
 * test.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/app/ConstantsGame.h"
#include "diagnostics/log/yxlog.h"
#include "platform/display/TextField.h"
#include "platform/app/TimerQueue.h"
#include "platform/util/Error.h"
#include "platform/app/MainLoop.h"
#include "services/analytics/FormPost.h"
#include "services/analytics/GA.h"
#include "services/analytics/GAManager.h"
#include "services/ranking/YxHome.h"
#include "support/DeviceSwitches.h"
#include "support/LocalEndpoints.h"
#include "support/MainLoopWaits.h"
#include "support/ManualTime.h"
#include "support/ScopedEnvironment.h"
#include "support/TraceCapture.h"

namespace {

using services::GA;
using services::GAManager;
using testsupport::FormPairs;
using testsupport::HttpReply;
using testsupport::HttpRequestRecord;
using testsupport::runUntilIdle;
using testsupport::sorted;
using testsupport::sortedFields;

constexpr const char* PLAYER = "8F0C2D44-51A7-3B9E-A0D2-6C1E9B7F4A30";
constexpr const char* APP_ID = "com.vorn.quartzmeadow";

// Category, action, label and value of an event hit.
using EventFields = std::tuple<std::string, std::string, std::string, std::string>;

// Pulls the four event fields from a hit's form body. A field the hit lacks stays empty and a
// repeated name keeps its last value, so a pageview hit yields four empty strings.
EventFields eventOf(const HttpRequestRecord& hit) {
    std::string category, action, label, value;
    for (const auto& [name, text] : testsupport::decodeForm(hit.body)) {
        if (name == "ec") category = text;
        if (name == "ea") action = text;
        if (name == "el") label = text;
        if (name == "ev") value = text;
    }
    return {category, action, label, value};
}

FormPairs basePairs() { return {{"v", "1"}, {"tid", "QM-1"}, {"cid", PLAYER}, {"ul", "en-us"}, {"an", APP_ID}}; }

// Appends a hit's own pairs to the five that every hit must carry, then sorts them so the result
// can be compared with sortedFields of a recorded request.
FormPairs withBase(FormPairs own) {
    FormPairs all = basePairs();
    all.insert(all.end(), own.begin(), own.end());
    return sorted(all);
}

class GAManagerTest : public ::testing::Test {
protected:
    ~GAManagerTest() override {
        GAManager::reset();
        services::YxHome::reset();
    }

    // Gives GAManager and YxHome the same player id, because a finished run posts its score
    // through YxHome alongside the analytics hits.
    void initForPlayer(bool isTester, bool isCoreUser) {
        GAManager::init("QM-1", APP_ID, isTester, isCoreUser, PLAYER);
        services::YxHome::getInstance().init(PLAYER);
    }

    testsupport::LocalEndpoints endpoints;
};

// Feeds six finished runs to one manager and checks the hits and score post each one triggers.
// Both event lists are sorted, because send order is not part of the expectation. Count 0 sends
// nothing. Every positive count sends the playTime and score records, and a metric event appears
// at counts 1, 5 and 5000 but not at 2 or 5001. Its label is the total divided by the count with
// the fraction dropped: 100001 / 5000 gives Ave.Score-20.
TEST_F(GAManagerTest, EachFinishedRunSendsItsHitsThenPostsTheScore) {
    initForPlayer(false, false);
    const struct {
        int playCount, score, totalScore;
        std::vector<EventFields> events;
    } runs[] = {
        {0, 5, 5, {}},
        {1, 12, 12, {{"record", "playTime", "Times-1", "1"}, {"record", "score", "Score-12", "1"},
                     {"metric", "NO_1", "Ave.Score-12", "1"}}},
        {2, 7, 19, {{"record", "playTime", "Times-2", "1"}, {"record", "score", "Score-7", "1"}}},
        {5, 3, 17, {{"record", "playTime", "Times-5", "1"}, {"record", "score", "Score-3", "1"},
                    {"metric", "NO_5", "Ave.Score-3", "1"}}},
        {5000, 40, 100001, {{"record", "playTime", "Times-5000", "1"}, {"record", "score", "Score-40", "1"},
                            {"metric", "NO_5000", "Ave.Score-20", "1"}}},
        {5001, 40, 100041, {{"record", "playTime", "Times-5001", "1"}, {"record", "score", "Score-40", "1"}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE("play count " + std::to_string(run.playCount));
        const std::size_t before = endpoints.server.requests().size();
        GAManager::getInstance().addPlayInstance(run.playCount, run.score, run.totalScore);
        ASSERT_TRUE(runUntilIdle());
        std::vector<EventFields> events;
        std::vector<HttpRequestRecord> scorePosts;
        for (const HttpRequestRecord& request : endpoints.requestsAfter(before)) {
            EXPECT_EQ(request.method, "POST");
            if (request.path == "/collect") events.push_back(eventOf(request));
            if (request.path == "/record/add") scorePosts.push_back(request);
        }
        std::sort(events.begin(), events.end());
        std::vector<EventFields> expected = run.events;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(events, expected);
        // Only a positive count posts to /record/add, and that post holds just the player id and
        // this run's score, not the total.
        ASSERT_EQ(scorePosts.size(), run.playCount > 0 ? 1u : 0u);
        if (run.playCount > 0) {
            EXPECT_EQ(sortedFields(scorePosts[0]), sorted({{"userID", PLAYER}, {"record", std::to_string(run.score)}}));
        }
    }
}

// Each row sets a device, reports one action and expects exactly one hit. The tester flag is
// derived from the device (isIOS false means tester), so both desktop rows are testers. The
// category marker shows that the test flag wins over core: a desktop core user still gets *** test
// ***, an iPhone core user gets *** core ***, and an iPhone plain user gets a bare category.
TEST_F(GAManagerTest, CategoriesMarkTestersOnTheDesktopElseCoreUsers) {
    const struct {
        const char* device;
        bool isCoreUser;
        std::function<void(GAManager&)> report;
        EventFields event;
    } cases[] = {
        {"iphone", false, [](GAManager& ga) { ga.addRate(true); }, {"function", "rate", "yes", "1"}},
        {"iphone", true, [](GAManager& ga) { ga.addBestScoreRecord(7, 120); },
         {"record*** core ***", "bestScore", "Best-120", "7"}},
        {"desktop", false, [](GAManager& ga) { ga.addOpenGC(); }, {"function*** test ***", "openGameCenter", "", "1"}},
        {"desktop", true, [](GAManager& ga) { ga.addRate(false); }, {"function*** test ***", "rate", "no", "1"}},
    };
    for (const auto& [device, isCoreUser, report, event] : cases) {
        SCOPED_TRACE(std::string(device) + (isCoreUser ? ", core user" : ""));
        const testsupport::DeviceSwitches switches(device);
        config::ConstantsGame::init(750, 1334);
        initForPlayer(!config::ConstantsGame::isIOS, isCoreUser);
        const std::size_t before = endpoints.server.requests().size();
        report(GAManager::getInstance());
        ASSERT_TRUE(runUntilIdle());
        const auto hits = endpoints.requestsAfter(before);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(eventOf(hits[0]), event);
    }
}

// Uses a bare GA client to check the exact form of three kinds of hit. Each hit is pumped out
// before the next is queued, so the recorded order is event, pageview, session. The non-ASCII
// label arrives intact, the page path is the page name with a leading slash, and the session hit
// carries the campaign set before it.
TEST_F(GAManagerTest, AHitHoldsTheBasePairsAndOnlyItsOwn) {
    GA ga("QM-1", APP_ID, PLAYER);
    ga.setSecure(false);
    ga.addEvent("score", "最高分-12", 3, "record*** test ***");
    ASSERT_TRUE(runUntilIdle());
    ga.addPageView("title", "");
    ASSERT_TRUE(runUntilIdle());
    ga.setCampaign("spring");
    ga.session(true);
    ASSERT_TRUE(runUntilIdle());

    const auto hits = endpoints.server.requests();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(sortedFields(hits[0]), withBase({{"ea", "score"}, {"ec", "record*** test ***"}, {"el", "最高分-12"},
                                               {"ev", "3"}, {"t", "event"}}));
    EXPECT_EQ(sortedFields(hits[1]), withBase({{"dp", "/title"}, {"dt", "title"}, {"t", "pageview"}}));
    EXPECT_EQ(sortedFields(hits[2]), withBase({{"cn", "spring"}, {"sc", "start"}}));
    for (const HttpRequestRecord& hit : hits) {
        EXPECT_EQ(hit.path, "/collect");
        EXPECT_EQ(hit.contentType, "application/x-www-form-urlencoded");
    }
    // With an empty player id the client makes its own id of 36 characters, which is the length of
    // a hyphenated UUID such as PLAYER.
    EXPECT_EQ(GA("QM-1", APP_ID, "").user().size(), 36u) << "a client without a player id makes one";
}

// LC_ALL, LC_MESSAGES and LANG are unset so that only LANGUAGE decides the tag. en_US becomes
// en-us, a bare zh gains the cn region, an unrecognised x gives (none), and an empty value falls
// back to en-us.
TEST_F(GAManagerTest, TheLanguageTagCarriesARegion) {
    const struct {
        const char* language;
        std::string tag;
    } cases[] = {{"en_US", "en-us"}, {"zh", "zh-cn"}, {"x", "(none)"}, {"", "en-us"}};
    for (const auto& [language, tag] : cases) {
        const testsupport::ScopedEnvironment variable("LANGUAGE", language);
        const testsupport::ScopedEnvironment all("LC_ALL", nullptr);
        const testsupport::ScopedEnvironment messages("LC_MESSAGES", nullptr);
        const testsupport::ScopedEnvironment lang("LANG", nullptr);
        EXPECT_EQ(GA::generateLocalLanguage(), tag) << "LANGUAGE=" << language;
    }
}

// With the ga_url and ranking_url settings unset, a finished run and a Game Center report send
// nothing and schedule nothing: no timer is due and the main loop is empty even before any pump.
TEST_F(GAManagerTest, WithoutEndpointsNothingIsSentAndNoExchangeStarts) {
    const testsupport::ManualTime time;
    const testsupport::ScopedEnvironment noAnalytics(testsupport::LocalEndpoints::settingVariable("ga_url").c_str(), nullptr);
    const testsupport::ScopedEnvironment noRanking(testsupport::LocalEndpoints::settingVariable("ranking_url").c_str(),
                                                   nullptr);
    initForPlayer(false, false);
    GAManager::getInstance().addPlayInstance(1, 12, 12);
    GAManager::getInstance().addOpenGC();
    EXPECT_FALSE(platform::TimerQueue::nextDueTime()) << "no HTTP exchange was started";
    EXPECT_FALSE(platform::MainLoop::hasPending());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(endpoints.server.requests().empty());
    // Checked in a process of its own, where no other test made a request first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD) ? 1 : 0), ::testing::ExitedWithCode(0), "")
        << "libcurl was loaded";
}

TEST_F(GAManagerTest, FailedHitsAreDroppedQuietly) {
    endpoints.server.reply("/collect", HttpReply{500, {}, "down", 0});
    endpoints.server.reply("/silent", HttpReply{200, {}, "", 0, 20000});
    const testsupport::ManualTime time;
    const testsupport::TraceCapture trace;
    const std::string refused = "http://127.0.0.1:1/collect";
    const std::string silent = endpoints.server.url("/silent");
    for (const std::string& url : {endpoints.server.url("/collect"), refused, silent}) {
        SCOPED_TRACE(url);
        const testsupport::ScopedEnvironment endpoint(testsupport::LocalEndpoints::settingVariable("ga_url").c_str(),
                                                      url.c_str());
        GA ga("QM-1", APP_ID, PLAYER);
        ga.setSecure(false);
        ga.addEvent("score", "Score-1", 1, "record");
        if (url == silent) {
            ASSERT_TRUE(testsupport::runUntil([&] { return endpoints.server.requestedPaths().back() == "/silent"; }));
            time.clock().advanceBy(services::FormPost::TOTAL_TIMEOUT_MS);
        }
        EXPECT_TRUE(runUntilIdle()) << "the exchange ended";
    }
    // No failure may trace anything. front() is streamed only when the check fails, which means
    // lines exist.
    EXPECT_TRUE(trace.lines().empty()) << trace.lines().front();
    // The server counts the held-back reply as abandoned when the client closes the connection,
    // which can happen after the exchange has ended.
    EXPECT_TRUE(testsupport::runUntil([&] { return endpoints.server.abandonedReplies() == 1; }))
        << "the unanswered hit was given up";
}

// FormPost::send completes on the reply headers without reading the body. For an endless body,
// plain or tagged gzip, COMPLETE fires with zero bytes loaded, nothing is traced, and the server
// sees the connection dropped.
TEST_F(GAManagerTest, AHitEndsWithItsReplysHeadersAndCountsAsSent) {
    const struct {
        const char* name;
        HttpReply reply;
    } cases[] = {
        {"endless", HttpReply{200, {}, "", 0, 0, testsupport::ENDLESS, false}},
        {"gzip bomb", HttpReply{200, {{"Transfer-Encoding", "gzip"}}, "", 0, 0, testsupport::ENDLESS, false, true}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        endpoints.server.reply("/collect", reply);
        // Read per case, because the server's abandoned count keeps adding up across cases.
        const int abandonedBefore = endpoints.server.abandonedReplies();
        const testsupport::TraceCapture trace;
        const auto loader = services::FormPost::send(endpoints.server.url("/collect"), platform::URLVariables());
        ASSERT_TRUE(loader);
        bool completed = false;
        loader->addEventListener(platform::URLLoader::COMPLETE,
                                 platform::URLLoader::NativeListener::of([&] { completed = true; }));
        ASSERT_TRUE(testsupport::runUntil([&] { return completed; }));
        EXPECT_EQ(loader->bytesLoaded(), 0.0) << "none of the reply's body was received";
        EXPECT_TRUE(trace.lines().empty());
        EXPECT_TRUE(testsupport::runUntil([&] { return endpoints.server.abandonedReplies() == abandonedBefore + 1; }))
            << "the connection was closed";
    }
}

// All twenty queued hits arrive, with at most eight connections open at once. Each label ends in
// its queue index, which substr(6) recovers from Score-. With eight slots any of the first eight
// hits may start first, so at position p the index may be at most p + 7; position 0 accepts hits 0
// to 7.
TEST_F(GAManagerTest, TwentyHitsAtOnceKeepAtMostEightConnectionsAndStartInOrder) {
    endpoints.server.reply("/collect", HttpReply{200, {}, "", 0, 100});
    GA ga("QM-1", APP_ID, PLAYER);
    ga.setSecure(false);
    for (int i = 0; i < 20; ++i) ga.addEvent("score", "Score-" + std::to_string(i), 1, "record");
    ASSERT_TRUE(runUntilIdle());
    const auto hits = endpoints.server.requests();
    ASSERT_EQ(hits.size(), 20u);
    EXPECT_LE(endpoints.server.mostConcurrentConnections(), 8);
    for (std::size_t position = 0; position < hits.size(); ++position) {
        const int number = std::stoi(std::get<2>(eventOf(hits[position])).substr(6));
        EXPECT_LE(number, static_cast<int>(position) + 7) << "hit " << number << " overtook earlier ones";
    }
}

// Runs without the fixture and resets GAManager itself at both ends. Before init, getInstance
// throws an Error with an empty message; after init it returns, and the log field holds the OK
// line.
TEST(GAManagerInitTest, GetInstanceBeforeInitThrowsAnErrorWithAnEmptyMessageAndInitIsLogged) {
    GAManager::reset();
    try {
        GAManager::getInstance();
        FAIL() << "getInstance before init returned";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "");
    }
    const auto logField = std::make_shared<platform::TextField>();
    diagnostics::setYxlogField(logField);
    GAManager::init("QM-1", APP_ID, false, false, PLAYER);
    EXPECT_NO_THROW(GAManager::getInstance());
    EXPECT_NE(logField->text().find("[ane]GAManager----------OK!"), std::string::npos);
    diagnostics::setYxlogField(nullptr);
    GAManager::reset();
}

}  // namespace
