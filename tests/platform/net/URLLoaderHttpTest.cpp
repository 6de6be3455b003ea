#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LoadRecorder.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequestDefaults.h"
#include "platform/util/Error.h"
#include "support/LocalHttpServer.h"
#include "support/ClosedPort.h"

namespace {

using nettest::LoadRecorder;
using nettest::runUntil;
using platform::URLLoader;
using platform::URLRequest;
using testsupport::HttpReply;

constexpr int LONG_STALL_MS = 20000;

class URLLoaderHttpTest : public ::testing::Test {
protected:
    void TearDown() override { platform::URLRequestDefaults::reset(); }

    testsupport::LocalHttpServer server;
};

TEST_F(URLLoaderHttpTest, DeliversStatusHeadersProgressAndBodyForEachContentType) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0binary", 16);
    const struct {
        std::string path;
        std::string headerName;
        std::string contentType;
        std::string body;
    } cases[] = {
        {"/atlas", "Content-Type", "image/png", png},
        {"/sound", "content-type", "audio/mpeg", "ID3 mp3 bytes"},
        {"/layout", "CONTENT-TYPE", "text/plain; charset=utf-8", "<layout/>"},
    };
    for (const auto& [path, headerName, contentType, body] : cases) {
        SCOPED_TRACE(path);
        server.reply(path, HttpReply{200, {{headerName, contentType}, {"X-Extra", "1"}}, body, 0});
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url(path)));
        EXPECT_TRUE(recorder.events.empty()) << "nothing is reported inside load()";
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));

        ASSERT_GE(recorder.events.size(), 3u);
        EXPECT_EQ(recorder.events.front(), "httpResponseStatus");
        EXPECT_EQ(recorder.events.back(), "complete");
        ASSERT_TRUE(recorder.status);
        EXPECT_EQ(recorder.status->status(), 200);
        EXPECT_EQ(recorder.status->header("Content-Type"), contentType) << "header names compare without case";
        EXPECT_EQ(recorder.status->header("x-extra"), "1");
        EXPECT_EQ(recorder.status->header("Location"), std::nullopt);
        EXPECT_EQ(recorder.status->responseURL(), server.url(path));
        const double size = static_cast<double>(body.size());
        EXPECT_EQ(recorder.progress.back(), std::make_pair(size, size));
        EXPECT_EQ(nettest::text(loader), body);
    }
}

TEST_F(URLLoaderHttpTest, ReportsErrorStatusesRefusedConnectionsAndUnsafeRedirectsAsIoErrors) {
    server.reply("/to-file", HttpReply{302, {{"Location", "file:///etc/hostname"}}, "", 0});
    const struct {
        std::string url;
        std::vector<std::string> events;
        int status;
    } cases[] = {
        {server.url("/missing.png"), {"httpResponseStatus", "progress", "ioError"}, 404},
        {"http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/x", {"ioError"}, 0},
        {server.url("/to-file"), {"ioError"}, 0},
    };
    for (const auto& [url, events, status] : cases) {
        SCOPED_TRACE(url);
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(url));
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events, events);
        EXPECT_EQ(recorder.status ? recorder.status->status() : 0, status);
        EXPECT_EQ(recorder.errorText, "Error #2032: Stream Error. URL: " + url);
        EXPECT_EQ(recorder.errorID, URLLoader::STREAM_ERROR_ID);
        EXPECT_EQ(loader.data(), nullptr) << "no data from a failed load";
    }
}

TEST_F(URLLoaderHttpTest, ASlowResponseEndsWithAnIoErrorAtTheTotalTimeout) {
    server.reply("/slow", HttpReply{200, {{"Content-Type", "image/png"}}, "late", LONG_STALL_MS});
    platform::URLRequestDefaults::setTotalTimeout(300);
    const URLRequest request(server.url("/slow"));
    EXPECT_EQ(request.totalTimeout(), 300) << "requests take the process-wide default";
    EXPECT_EQ(request.connectTimeout(), platform::URLRequestDefaults::CONNECT_TIMEOUT);

    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(request);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); })) << "the timeout ended the exchange long before the server";
    EXPECT_EQ(recorder.events.back(), "ioError");
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "complete"), 0);

    for (const double invalid : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(platform::URLRequestDefaults::setConnectTimeout(invalid), platform::RangeError) << invalid;
        EXPECT_THROW(URLRequest().setTotalTimeout(invalid), platform::RangeError) << invalid;
    }
}

TEST_F(URLLoaderHttpTest, SeveralLoadsRunAtOnce) {
    server.reply("/first", HttpReply{200, {}, "one", 300});
    server.reply("/second", HttpReply{200, {}, "two", 300});
    URLLoader first;
    URLLoader second;
    LoadRecorder firstRecorder(first);
    LoadRecorder secondRecorder(second);
    first.load(URLRequest(server.url("/first")));
    second.load(URLRequest(server.url("/second")));
    ASSERT_TRUE(runUntil([&] { return firstRecorder.ended() && secondRecorder.ended(); }));
    EXPECT_EQ(firstRecorder.events.back(), "complete");
    EXPECT_EQ(secondRecorder.events.back(), "complete");
    EXPECT_EQ(nettest::text(first), "one");
    EXPECT_EQ(nettest::text(second), "two");
    EXPECT_EQ(server.mostConcurrentConnections(), 2) << "both exchanges were under way together";
}

TEST_F(URLLoaderHttpTest, CloseAndDestructionStopTheExchangeWithoutFurtherEvents) {
    server.reply("/slow", HttpReply{200, {}, "late", LONG_STALL_MS});
    server.reply("/fast", HttpReply{200, {}, "fast", 0});
    URLLoader loader;
    LoadRecorder recorder(loader);
    auto doomed = std::make_unique<URLLoader>();
    loader.load(URLRequest(server.url("/slow")));
    doomed->load(URLRequest(server.url("/slow")));
    ASSERT_TRUE(runUntil([&] { return server.requestedPaths().size() == 2; }));

    loader.close();
    doomed.reset();
    recorder.events.clear();
    ASSERT_TRUE(runUntil([&] { return server.abandonedReplies() == 2; })) << "both connections were dropped";
    EXPECT_TRUE(recorder.events.empty()) << "a closed load reports nothing";

    loader.load(URLRequest(server.url("/fast")));
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events.back(), "complete") << "the loader can load again after close()";
    EXPECT_EQ(nettest::text(loader), "fast");
}

}  // namespace
