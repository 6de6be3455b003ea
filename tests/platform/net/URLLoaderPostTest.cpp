/*
 * Drives URLLoader POST requests against a LocalHttpServer and checks both what the server
 * received and what the loader raised. Each test turns the main loop with runUntil until the
 * recorded events show that the load has ended. formPost and hitNumber are the two ends of one
 * path: the first encodes name/value pairs as a form body, and the second reads the first pair's
 * value back out of a request the server recorded. The tests also cover the shared limits of
 * CurlMulti, which are MAX_IN_FLIGHT open exchanges and MAX_WAITING queued ones. They also cover a
 * total timeout measured on a clock installed by ManualTime.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LoadRecorder.h"
#include "platform/app/MainLoop.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/CurlMulti.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/net/URLRequestMethod.h"
#include "platform/util/Error.h"
#include "support/FormDecoding.h"
#include "support/LocalHttpServer.h"
#include "support/ManualTime.h"
#include "support/TraceCapture.h"

namespace {

using nettest::LoadRecorder;
using nettest::runUntil;
using platform::URLLoader;
using platform::URLRequest;
using testsupport::HttpReply;

// A reply delay in milliseconds far beyond how long any test here waits, so a server given it
// never answers while a test runs.
constexpr int NO_ANSWER_MS = 20000;

// Builds a POST whose data is URLVariables set in the order of pairs; a name given twice keeps its
// first place with the later value.
URLRequest formPost(const std::string& url, const testsupport::FormPairs& pairs) {
    URLRequest request(url);
    request.setMethod(platform::URLRequestMethod::POST);
    platform::URLVariables variables;
    for (const auto& [name, value] : pairs) variables.set(name, value);
    request.setData(variables);
    return request;
}

int hitNumber(const testsupport::HttpRequestRecord& request) {
    // Takes the value of the first decoded pair, so it expects bodies made by formPost with the
    // single "n" field; at(0) throws on an empty body and std::stoi throws if the value is not a
    // number.
    return std::stoi(testsupport::decodeForm(request.body).at(0).second);
}

class URLLoaderPostTest : public ::testing::Test {
protected:
    testsupport::LocalHttpServer server;
};

TEST_F(URLLoaderPostTest, PostsFormVariablesAndHandsOverTheReplyAsText) {
    server.reply("/record/add", HttpReply{200, {{"Content-Type", "application/json"}}, "\xEF\xBB\xBF{\"code\":2}", 0});
    // The values carry spaces, asterisks and non-ASCII characters, which must survive encoding and
    // the server's decoding unchanged for the comparison below.
    const testsupport::FormPairs fields = {{"userID", "A9993E36-4706"}, {"record", "37"}, {"note", "*** 测试 ***"}};
    URLLoader loader;
    loader.setDataFormat(platform::URLLoaderDataFormat::TEXT);
    LoadRecorder recorder(loader);
    loader.load(formPost(server.url("/record/add"), fields));
    // ASSERT, so the checks below never run against a load still under way.
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));

    EXPECT_EQ(recorder.events.front(), "httpResponseStatus");
    EXPECT_EQ(recorder.events.back(), "complete");
    EXPECT_EQ(loader.text(), "{\"code\":2}") << "the reply as text, without its byte-order mark";
    EXPECT_EQ(loader.data(), nullptr) << "the text format leaves the bytes alone";
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(testsupport::decodeForm(requests[0].body), fields);

    // The request refuses a method string outside the ones it accepts, and PUT is one of them.
    EXPECT_THROW(URLRequest().setMethod("PUT"), platform::ArgumentError);
}

// Loaders let go of at once still finish; no more than eight exchanges are open at a time, and
// a waiting exchange starts only after every one added before it.
TEST_F(URLLoaderPostTest, AtMostEightExchangesRunAtOnceAndTheOthersStartInOrder) {
    constexpr int HITS = 20;
    // No reply starts before eight exchanges are open; each then waits 150 ms more, in which a
    // ninth let through too soon would connect.
    HttpReply collected{200, {}, "ok", 0, 150};
    // Ties the server's gate to the loader's own limit, so the check keeps following
    // MAX_IN_FLIGHT.
    collected.awaitedOpenTogether = static_cast<int>(platform::CurlMulti::MAX_IN_FLIGHT);
    server.reply("/collect", collected);
    int ended = 0;
    // Only weak pointers are kept: the shared_ptr made in each iteration goes out of scope at its
    // end, so a loader lives on only through references held elsewhere while it loads.
    std::vector<std::weak_ptr<URLLoader>> loaders;
    for (int i = 0; i < HITS; ++i) {
        auto loader = std::make_shared<URLLoader>();
        for (const char* type : {URLLoader::COMPLETE, "ioError"}) {
            // One counter serves both ends, so a failed exchange still counts and the wait below
            // ends whichever way each load finishes.
            loader->addEventListener(type, URLLoader::NativeListener::of([&] { ++ended; }));
        }
        loader->load(formPost(server.url("/collect"), {{"n", std::to_string(i)}}));
        loaders.push_back(loader);
    }
    ASSERT_TRUE(runUntil([&] { return ended == HITS; }));
    // Equality checks two things: the gate forced MAX_IN_FLIGHT connections to be open together,
    // and none beyond that opened.
    EXPECT_EQ(server.mostConcurrentConnections(), static_cast<int>(platform::CurlMulti::MAX_IN_FLIGHT));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(HITS));
    std::vector<int> arrival;
    for (const auto& request : requests) arrival.push_back(hitNumber(request));
    for (int position = 0; position < HITS; ++position) {
        // If hit n arrives at position p, every hit up to n - 8 must have finished and arrived
        // before it, so p >= n - 7; for example the first arrival may be hit 7 but not hit 8,
        // which can only start after an earlier one ended.
        EXPECT_LE(arrival[position], position + 7) << "hit " << arrival[position] << " overtook hits added before it";
    }
    std::sort(arrival.begin(), arrival.end());
    // After sorting, std::unique leaves 20 distinct numbers only if no hit was recorded twice;
    // with 20 records, that means each hit sent arrived once.
    EXPECT_EQ(std::unique(arrival.begin(), arrival.end()) - arrival.begin(), HITS) << "every hit arrived once";

    // The expiry check comes after one more round of pending tasks, so a release queued on the
    // main loop still counts.
    platform::MainLoop::runPending();
    EXPECT_TRUE(std::all_of(loaders.begin(), loaders.end(), [](const auto& loader) { return loader.expired(); }))
        << "finished loaders are let go";
}

TEST_F(URLLoaderPostTest, ARequestBeyondSixtyFourWaitingFailsOnTheNextTurnWithATrace) {
    server.reply("/hold", HttpReply{200, {}, "late", 0, NO_ANSWER_MS});
    // Requests beyond the in-flight limit wait in a queue of MAX_WAITING, and this many are all
    // accepted, e.g. 8 + 64 = 72 with the limits the test names give.
    constexpr std::size_t ACCEPTED = platform::CurlMulti::MAX_IN_FLIGHT + platform::CurlMulti::MAX_WAITING;
    std::vector<std::unique_ptr<URLLoader>> loaders;
    std::vector<std::unique_ptr<LoadRecorder>> recorders;
    // Each loader and its recorder sit behind unique_ptr, so the loader reference the recorder is
    // built on stays valid as the vectors grow.
    const auto loadOneMore = [&] {
        loaders.push_back(std::make_unique<URLLoader>());
        recorders.push_back(std::make_unique<LoadRecorder>(*loaders.back()));
        loaders.back()->load(URLRequest(server.url("/hold")));
    };
    for (std::size_t i = 0; i < ACCEPTED; ++i) loadOneMore();
    // Capture starts only now, so the check below sees what the refused load traces and not the
    // accepted ones.
    const testsupport::TraceCapture trace;
    loadOneMore();
    EXPECT_TRUE(recorders.back()->events.empty()) << "nothing is reported inside load()";
    EXPECT_TRUE(trace.contains("64 requests are already waiting")) << "the refusal is traced at once";
    // The refused load's ioError arrives on this turn, carrying the stream error id.
    platform::MainLoop::runPending();
    EXPECT_EQ(recorders.back()->events, std::vector<std::string>{"ioError"});
    EXPECT_EQ(recorders.back()->errorID, URLLoader::STREAM_ERROR_ID);

    // Index 40 lies past the first MAX_IN_FLIGHT loads, so that request is still waiting; closing
    // it frees one waiting place for the next load.
    loaders[40]->close();
    loadOneMore();
    platform::MainLoop::runPending();
    EXPECT_TRUE(recorders.back()->events.empty()) << "a closed waiting request frees its place";
    // Skips the two newest loaders, which are the refused one and the one just accepted; every
    // other loader must have raised nothing, including the closed index 40.
    for (std::size_t i = 0; i + 2 < recorders.size(); ++i) {
        EXPECT_TRUE(recorders[i]->events.empty()) << "request " << i << " still runs or waits";
    }
}

TEST_F(URLLoaderPostTest, TheTotalTimeoutRunsOnTheInstalledClock) {
    // Installs a manual clock for the test's lifetime, and the loader's total timeout is measured
    // on it rather than on wall time.
    const testsupport::ManualTime time;
    server.reply("/silent", HttpReply{200, {}, "", 0, NO_ANSWER_MS});
    URLRequest request = formPost(server.url("/silent"), {{"v", "1"}});
    // The timeout is 30000 ms and is reached only by the advances below.
    request.setTotalTimeout(30000);
    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(request);
    // Waits for the server to record the request, so the exchange is open before time moves.
    ASSERT_TRUE(runUntil([&] { return server.requests().size() == 1; }));

    time.clock().advanceBy(29999);
    // The predicate never holds, so this only turns the loop for 50 ms of real time to let the
    // loader act on the new clock value; its result is ignored.
    runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(recorder.events.empty()) << "still waiting 1 ms before the timeout";
    // 29999 + 1 = 30000, exactly the timeout.
    time.clock().advanceBy(1);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"ioError"});
    // The server counts the held reply as abandoned once the client drops the connection.
    EXPECT_TRUE(runUntil([&] { return server.abandonedReplies() == 1; })) << "the connection was closed";
}

TEST(CurlResolverTest, NamesAreResolvedWithoutBlockingTheMainLoop) {
    const curl_version_info_data* info = platform::CurlLibrary::get().versionInfo(CURLVERSION_NOW);
    // Tests the CURL_VERSION_ASYNCHDNS feature bit of the loaded libcurl, and the failure message
    // names its version.
    EXPECT_NE(info->features & CURL_VERSION_ASYNCHDNS, 0) << "libcurl " << info->version << " resolves names in line";
}

}  // namespace
