#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadRecorder.h"
#include "platform/app/RunLoop.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpHandOver.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/net/URLRequestDefaults.h"
#include "platform/util/Error.h"
#include "support/AllocationCounter.h"
#include "support/LocalHttpServer.h"
#include "support/ClosedPort.h"
#include "support/ManualTime.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using nettest::LoadRecorder;
using nettest::runUntil;
using platform::URLLoader;
using platform::URLRequest;
using testsupport::HttpReply;

constexpr int LONG_STALL_MS = 20000;
constexpr std::size_t GZIP_BOMB_BYTES = 1u << 30;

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

TEST_F(URLLoaderHttpTest, ReportsErrorStatusesRefusedConnectionsAndRedirectsAsIoErrors) {
    server.reply("/to-file", HttpReply{302, {{"Location", "file:///etc/hostname"}}, "", 0});
    server.reply("/moved", HttpReply{307, {{"Location", server.url("/target")}}, "", 0});
    server.reply("/target", HttpReply{200, {}, "elsewhere", 0});
    const struct {
        std::string url;
        std::vector<std::string> events;
        int status;
    } cases[] = {
        {server.url("/missing.png"), {"httpResponseStatus", "progress", "ioError"}, 404},
        {"http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/x", {"ioError"}, 0},
        {server.url("/to-file"), {"httpResponseStatus", "ioError"}, 302},
        {server.url("/moved"), {"httpResponseStatus", "ioError"}, 307},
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
    const std::vector<std::string> paths = server.requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/target"), 0) << "a redirect is not followed";
}

// libcurl sends a URL's path and query as its own parser makes them, to the server or, named whole,
// to a proxy: none of these reads as a request sent for another target than asked.
TEST_F(URLLoaderHttpTest, EachURLLoadsTheResourceItNamesInTheFormLibcurlSendsIt) {
    const std::string origin = "127.0.0.1:" + std::to_string(server.port());
    const struct {
        std::string url;
        std::string sentPath;
        bool viaProxy;
    } cases[] = {
        {server.url("/with space?q=a b"), "/with%20space?q=a%20b", false},
        {server.url("/caf\xC3\xA9?q=\xC3\xA9"), "/caf%C3%A9?q=%C3%A9", false},
        {server.url("/fragment?x=1#part"), "/fragment?x=1", false},
        {server.url("/a/b/../../dots?x=1"), "/dots?x=1", false},
        {server.url("?only=query"), "/?only=query", false},
        {server.url("/empty?"), "/empty?", false},
        {"HTTP://" + origin + "/upper?x=1", "/upper?x=1", false},
        {server.url("/proxied?x=1#part"), "http://" + origin + "/proxied?x=1", true},
    };
    const std::string proxyURL = server.url("");
    const testsupport::ScopedEnvironment noProxy("no_proxy", nullptr);
    for (const auto& [url, sentPath, viaProxy] : cases) {
        SCOPED_TRACE(url);
        server.reply(sentPath, HttpReply{200, {}, "named", 0});
        const testsupport::ScopedEnvironment proxy("http_proxy", viaProxy ? proxyURL.c_str() : nullptr);
        URLLoader loader;
        LoadRecorder recorder(loader);
        const testsupport::TraceCapture trace;
        loader.load(URLRequest(url));
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events.back(), "complete");
        EXPECT_EQ(nettest::text(loader), "named");
        EXPECT_EQ(trace.lines(), std::vector<std::string>());
        EXPECT_EQ(server.requestedPaths().back(), sentPath);
    }
}

// A body past the reply limit ends the exchange with one trace: at its head, before any of it is
// read, when its announced length passes the limit, or, with no limit, what this machine could hold;
// as it passes the limit otherwise. A reply nobody reads ends at its head whatever it announces.
TEST_F(URLLoaderHttpTest, ABodyPastTheReplyLimitEndsTheExchangeWithOneTraceAndDroppedBodiesAreNotKept) {
    constexpr std::size_t LIMIT = 1000;
    constexpr std::size_t HUGE_BYTES = 50u << 20;
    constexpr std::size_t TEBIBYTE = std::size_t{1} << 40;
    const std::vector<std::string> refusedAtTheHead = {"httpResponseStatus", "ioError"};
    const struct {
        const char* name;
        HttpReply reply;
        std::size_t limit;
        bool dropsReply;
        std::string event;
        std::size_t keptBytes;
        std::string refusal;  // the trace's reason, empty when nothing is traced
    } cases[] = {
        {"at the limit", HttpReply{200, {}, "{}", 0, 0, LIMIT - 2}, LIMIT, false, "complete", LIMIT, ""},
        {"announced past the limit", HttpReply{200, {}, "{}", 0, 0, HUGE_BYTES}, LIMIT, false, "ioError", 0,
         "its body is announced as 52428802 bytes, longer than 1000 bytes"},
        {"announced past what the machine holds, no limit", HttpReply{200, {}, "{}", 0, 0, TEBIBYTE},
         URLRequest::NO_REPLY_LIMIT, false, "ioError", 0,
         "its body is announced as 1099511627778 bytes, more than this machine can hold"},
        {"streamed past the limit", HttpReply{200, {}, "{}", 0, 0, testsupport::ENDLESS, false}, LIMIT, false,
         "ioError", 0, "its body is longer than 1000 bytes"},
        {"announced past the limit, dropped", HttpReply{200, {}, "{}", 0, 0, HUGE_BYTES}, LIMIT, true, "complete", 0,
         ""},
    };
    for (const auto& [name, reply, limit, dropsReply, event, keptBytes, refusal] : cases) {
        SCOPED_TRACE(name);
        server.reply("/reply", reply);
        const int abandonedBefore = server.abandonedReplies();
        URLRequest request(server.url("/reply"));
        request.setReplyLimit(limit);
        request.setDropsReply(dropsReply);
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(request);
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events.back(), event);
        EXPECT_EQ(loader.data() ? loader.data()->size() : 0u, keptBytes);
        if (refusal.empty()) {
            EXPECT_TRUE(trace.lines().empty());
            continue;
        }
        EXPECT_EQ(trace.lines(), std::vector<std::string>{"[platform] HTTP reply dropped: " + refusal +
                                                          ". URL: " + server.url("/reply")})
            << "a refused reply is traced once";
        if (refusal.find("announced") != std::string::npos) {
            EXPECT_EQ(recorder.events, refusedAtTheHead) << "nothing of the body was read";
            EXPECT_EQ(loader.bytesLoaded(), 0.0);
        }
        EXPECT_TRUE(runUntil([&] { return server.abandonedReplies() == abandonedBefore + 1; }))
            << "the client hung up instead of reading the rest";
    }
}

// Only a final response's headers are waited for: an endless body, a body that never comes and
// a compressed bomb all end the exchange as soon as the headers are in.
TEST_F(URLLoaderHttpTest, AReplyNobodyReadsEndsWithItsHeadersAndCountsAsLoaded) {
    const testsupport::ManualTime time;
    const struct {
        const char* name;
        HttpReply reply;
    } cases[] = {
        {"endless", HttpReply{200, {}, "{}", 0, 0, testsupport::ENDLESS, false}},
        {"stalled", HttpReply{200, {}, "late", LONG_STALL_MS}},
        {"gzip bomb", HttpReply{200, {{"Transfer-Encoding", "gzip"}}, "{}", 0, 0, testsupport::ENDLESS, false, true}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.reply("/dropped", reply);
        const int abandonedBefore = server.abandonedReplies();
        URLRequest request(server.url("/dropped"));
        request.setDropsReply(true);
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(request);
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"httpResponseStatus", "complete"}));
        EXPECT_EQ(loader.bytesLoaded(), 0.0) << "nothing of the body was received";
        EXPECT_TRUE(trace.lines().empty());
        EXPECT_TRUE(runUntil([&] { return server.abandonedReplies() == abandonedBefore + 1; }))
            << "the client hung up";
    }
}

// Neither a transfer encoding but chunked nor a content encoding is asked for: a reply in one is
// refused before any of its body is decoded, whatever the reply limit.
TEST_F(URLLoaderHttpTest, AReplyInAnEncodingNotAskedForFailsWithOneTrace) {
    constexpr std::size_t LIMIT = 64u << 10;
    const struct {
        const char* name;
        HttpReply reply;
        std::size_t limit;
        std::string refusedEncoding;
    } cases[] = {
        {"gzip transfer", HttpReply{200, {{"Transfer-Encoding", "gzip"}}, "{}", 0, 0, 0, false, true}, LIMIT, "gzip"},
        {"gzip transfer bomb",
         HttpReply{200, {{"Transfer-Encoding", "gzip"}}, "{}", 0, 0, GZIP_BOMB_BYTES, false, true}, LIMIT, "gzip"},
        {"gzip content", HttpReply{200, {{"Content-Encoding", "GZip"}}, "{}", 0, 0, 0, true, true},
         URLRequest::NO_REPLY_LIMIT, "GZip"},
        {"brotli content", HttpReply{200, {{"Content-Encoding", "br"}}, "{}", 0}, LIMIT, "br"},
        {"chunked", HttpReply{200, {{"Transfer-Encoding", "chunked"}}, "2\r\n{}\r\n0\r\n\r\n", 0, 0, 0, false},
         LIMIT, ""},
        {"identity content", HttpReply{200, {{"Content-Encoding", "identity"}}, "{}", 0}, LIMIT, ""},
    };
    for (const auto& [name, reply, limit, refusedEncoding] : cases) {
        SCOPED_TRACE(name);
        server.reply("/encoded", reply);
        URLRequest request(server.url("/encoded"));
        request.setReplyLimit(limit);
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(request);
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        if (refusedEncoding.empty()) {
            EXPECT_EQ(recorder.events.back(), "complete");
            EXPECT_EQ(nettest::text(loader), "{}");
            EXPECT_TRUE(trace.lines().empty());
            continue;
        }
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"httpResponseStatus", "ioError"}));
        EXPECT_EQ(loader.data(), nullptr);
        EXPECT_EQ(trace.lines(), std::vector<std::string>{"[platform] HTTP reply dropped: it is encoded as " +
                                                          refusedEncoding + ", which was not asked for. URL: " +
                                                          server.url("/encoded")});
    }
}

// A head without end is cut off at the header limit, whether the server goes on sending lines or
// falls silent once it has sent a little more than the limit: a reply someone reads fails with one
// trace, one nobody reads ends there as at its blank line; but an interim response's head without
// end (a 100 or 103 that never gives way to the reply) fails with one trace even when nobody reads
// the reply.
TEST_F(URLLoaderHttpTest, HeaderLinesPastTheLimitEndTheExchange) {
    using platform::HttpTransfer;
    constexpr std::size_t A_LITTLE_MORE = 2048;
    const struct {
        const char* name;
        int status;
        std::size_t headerLineBytes;
        bool dropsReply;
        std::vector<std::string> events;
    } cases[] = {
        {"the limit and a little more, then silence", 200, HttpTransfer::HEADER_LIMIT + A_LITTLE_MORE, false,
         {"ioError"}},
        {"without end", 200, testsupport::ENDLESS, false, {"ioError"}},
        {"the limit and a little more, then silence, dropped", 200, HttpTransfer::HEADER_LIMIT + A_LITTLE_MORE, true,
         {"httpResponseStatus", "complete"}},
        {"without end, dropped", 200, testsupport::ENDLESS, true, {"httpResponseStatus", "complete"}},
        {"100 Continue without end, dropped", 100, testsupport::ENDLESS, true, {"ioError"}},
        {"103 Early Hints without end, dropped", 103, testsupport::ENDLESS, true, {"ioError"}},
        {"103 Early Hints without end", 103, testsupport::ENDLESS, false, {"ioError"}},
    };
    for (const auto& [name, status, headerLineBytes, dropsReply, events] : cases) {
        SCOPED_TRACE(name);
        HttpReply reply{status, {}, "", 0};
        reply.headerLineBytes = headerLineBytes;
        server.reply("/head", reply);
        const int abandonedBefore = server.abandonedReplies();
        URLRequest request(server.url("/head"));
        request.setDropsReply(dropsReply);
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(request);
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events, events);
        EXPECT_EQ(trace.lines(), events.back() == "complete" ? std::vector<std::string>{}
                                                             : std::vector<std::string>{
                                                  "[platform] HTTP reply dropped: its headers are longer than 32768 "
                                                  "bytes. URL: " + server.url("/head")});
        EXPECT_TRUE(runUntil([&] { return server.abandonedReplies() == abandonedBefore + 1; }))
            << "the client hung up";
    }
}

// The network thread reads a body of one-byte chunks and a head of many lines; the main thread takes
// the body no more than its share of a turn at a time, however it was cut, and both arrive whole.
TEST_F(URLLoaderHttpTest, RepliesOfTinyChunksOrManyHeaderLinesArriveWholeOverMoreSteps) {
    constexpr std::size_t BODY_BYTES = 60u << 10;
    constexpr int HEADER_LINES = 1000;
    HttpReply tinyChunks{200, {}, "{}", 0, 0, BODY_BYTES - 2};
    tinyChunks.chunkBytes = 1;
    HttpReply manyLines{200, {}, "{}", 0};
    for (int line = 0; line < HEADER_LINES; ++line) {
        manyLines.headers.emplace_back("X-Line-" + std::to_string(line), std::to_string(line));
    }
    server.reply("/tiny-chunks", tinyChunks);
    server.reply("/many-lines", manyLines);

    URLLoader chunked;
    LoadRecorder chunkedRecorder(chunked);
    chunked.load(URLRequest(server.url("/tiny-chunks")));
    URLLoader longHead;
    LoadRecorder longHeadRecorder(longHead);
    longHead.load(URLRequest(server.url("/many-lines")));
    ASSERT_TRUE(runUntil([&] { return chunkedRecorder.ended() && longHeadRecorder.ended(); }));

    EXPECT_EQ(chunkedRecorder.events.back(), "complete");
    EXPECT_EQ(nettest::text(chunked), "{}" + std::string(BODY_BYTES - 2, ' '));
    double previous = 0.0;
    double largestStep = 0.0;
    for (const auto& [loaded, total] : chunkedRecorder.progress) {
        largestStep = std::max(largestStep, loaded - previous);
        previous = loaded;
    }
    EXPECT_LE(largestStep, static_cast<double>(platform::HttpHandOver::TURN_RECEIVE_BYTES))
        << "the most bytes of one-byte chunks taken in one turn";

    EXPECT_EQ(longHeadRecorder.events.back(), "complete");
    EXPECT_EQ(nettest::text(longHead), "{}");
    ASSERT_TRUE(longHeadRecorder.status);
    const std::vector<platform::URLRequestHeader>& headers = longHeadRecorder.status->responseHeaders();
    ASSERT_EQ(headers.size(), HEADER_LINES + 2u) << "Content-Length and Connection, then the reply's own";
    for (int line = 0; line < HEADER_LINES; ++line) {
        EXPECT_EQ(headers[line + 2u].name, "X-Line-" + std::to_string(line));
        EXPECT_EQ(headers[line + 2u].value, std::to_string(line));
    }
}

// However fast the network thread reads, the main thread takes no more than its share of a turn
// across all loads: eight huge replies arrive whole, a few hundred kilobytes a turn between them.
// The network thread grows each body in the buffer data() then gives, so the main thread never
// makes room for a body, nor copies one it holds.
TEST_F(URLLoaderHttpTest, HugeRepliesArriveWholeAFewHundredKilobytesATurnBetweenThem) {
    constexpr std::size_t REPLY_BYTES = 6u << 20;
    constexpr int LOADERS = 8;
    server.reply("/huge", HttpReply{200, {}, "{}", 0, 0, REPLY_BYTES - 2});
    std::vector<std::unique_ptr<URLLoader>> loaders;
    std::vector<std::unique_ptr<LoadRecorder>> recorders;
    for (int loader = 0; loader < LOADERS; ++loader) {
        loaders.push_back(std::make_unique<URLLoader>());
        recorders.push_back(std::make_unique<LoadRecorder>(*loaders.back()));
        loaders.back()->load(URLRequest(server.url("/huge")));
    }
    const auto bytesTaken = [&] {
        double taken = 0.0;
        for (const auto& loader : loaders) taken += loader->bytesLoaded();
        return taken;
    };
    const auto allEnded = [&] {
        return std::all_of(recorders.begin(), recorders.end(), [](const auto& recorder) { return recorder->ended(); });
    };
    platform::RunLoop loop(nullptr);
    double largestTurn = 0.0;
    testsupport::takeLargestAllocationOfThisThread();
    const auto deadline = std::chrono::steady_clock::now() + nettest::EVENT_LIMIT;
    while (!allEnded() && std::chrono::steady_clock::now() < deadline) {
        const double before = bytesTaken();
        loop.runTurn();
        largestTurn = std::max(largestTurn, bytesTaken() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t largestAllocation = testsupport::takeLargestAllocationOfThisThread();
    for (int loader = 0; loader < LOADERS; ++loader) {
        EXPECT_EQ(recorders[loader]->events.back(), "complete");
        ASSERT_TRUE(loaders[loader]->data());
        EXPECT_EQ(loaders[loader]->data()->size(), REPLY_BYTES);
    }
    EXPECT_LE(largestTurn, static_cast<double>(platform::HttpHandOver::TURN_RECEIVE_BYTES))
        << "the most bytes the main thread took in one turn";
    EXPECT_GT(largestTurn, static_cast<double>(platform::HttpHandOver::TURN_RECEIVE_BYTES) / 2)
        << "a turn takes a fair share when much is waiting";
    EXPECT_LE(largestAllocation, platform::HttpHandOver::TURN_RECEIVE_BYTES)
        << "the largest block the main thread allocated while the bodies came";
}

// A body whose length nobody announced grows as it comes; past 100 MiB it outgrows at least once a
// room large enough to be given back a slice at a time, whatever pieces it comes in: bytes and text
// arrive whole, first bytes and last.
TEST_F(URLLoaderHttpTest, BodiesOfUnknownLengthGrowingPastAHundredMebibytesArriveWhole) {
    constexpr std::size_t FILLER_BYTES = 100u << 20;
    HttpReply unannounced{200, {}, "first bytes", 0, 0, FILLER_BYTES};
    unannounced.announcesLength = false;
    server.reply("/growing", unannounced);
    const std::string expected = unannounced.body + std::string(FILLER_BYTES, ' ');
    for (const char* format : {platform::URLLoaderDataFormat::BINARY, platform::URLLoaderDataFormat::TEXT}) {
        SCOPED_TRACE(format);
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.setDataFormat(format);
        loader.load(URLRequest(server.url("/growing")));
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events.back(), "complete");
        const std::string body = loader.data() ? nettest::text(loader) : loader.text();
        ASSERT_EQ(body.size(), expected.size());
        const auto differs = std::mismatch(body.begin(), body.end(), expected.begin()).first;
        EXPECT_EQ(differs, body.end()) << "the body differs from byte " << (differs - body.begin());
    }
}

// While no turn takes what the network thread read, it holds the rest of the reply back rather
// than reading it all into memory: the server can send no more than the hold-back and the buffers of
// libcurl and of the connection's two sockets take in, until the main thread goes on.
TEST_F(URLLoaderHttpTest, AReplyNoTurnTakesIsHeldBackUntilTheMainThreadGoesOn) {
    constexpr std::size_t REPLY_BYTES = 128u << 20;
    // Above the 256 KiB held back and the largest socket buffers this machine allows (32 MiB
    // received, 4 MiB sent, by net.ipv4.tcp_rmem and tcp_wmem), far below the reply.
    constexpr std::size_t HELD_BOUND = 48u << 20;
    constexpr auto SERVER_BLOCKED = std::chrono::seconds(2);
    server.reply("/held", HttpReply{200, {}, "{}", 0, 0, REPLY_BYTES - 2});
    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(URLRequest(server.url("/held")));
    ASSERT_TRUE(runUntil([&] { return !recorder.progress.empty(); }));
    // No turn runs: wait until the server can send no more, or has sent more than the bound.
    std::size_t sent = server.sentBytes();
    auto lastSent = std::chrono::steady_clock::now();
    const auto deadline = lastSent + nettest::EVENT_LIMIT;
    while (sent <= HELD_BOUND && std::chrono::steady_clock::now() - lastSent < SERVER_BLOCKED &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (server.sentBytes() != sent) {
            sent = server.sentBytes();
            lastSent = std::chrono::steady_clock::now();
        }
    }
    EXPECT_LE(sent, HELD_BOUND) << "bytes the server sent while no turn took any";
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events.back(), "complete");
    ASSERT_TRUE(loader.data());
    EXPECT_EQ(loader.data()->size(), REPLY_BYTES);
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

// libcurl's loading brings the TLS, Kerberos and LDAP libraries along: no turn of the main loop may
// pay for it.
TEST_F(URLLoaderHttpTest, LibcurlIsLoadedOffTheMainThread) {
    server.reply("/first", HttpReply{200, {}, "first", 0});
    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(URLRequest(server.url("/first")));
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events.back(), "complete");
    EXPECT_NE(platform::CurlLibrary::loadingThread(), std::thread::id()) << "libcurl was loaded";
    EXPECT_NE(platform::CurlLibrary::loadingThread(), std::this_thread::get_id());
}

TEST_F(URLLoaderHttpTest, SeveralLoadsRunAtOnce) {
    // Each reply waits until both exchanges are open: loads run one after the other never end.
    HttpReply one{200, {}, "one"};
    one.awaitedOpenTogether = 2;
    HttpReply two = one;
    two.body = "two";
    server.reply("/first", one);
    server.reply("/second", two);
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

// Stopping the network thread, as the game's shutdown does, frees every transfer even while its
// server hangs mid-reply, before stop() returns: the first turn after it ends their loads. The next
// request starts the thread again. Several rounds, so that a stop returning before the thread ended
// would be seen.
TEST_F(URLLoaderHttpTest, StoppingTheNetworkThreadEndsItsTransfersAndTheNextRequestStartsItAgain) {
    constexpr int ROUNDS = 10;
    server.reply("/hang", HttpReply{200, {}, "late", LONG_STALL_MS});
    server.reply("/fast", HttpReply{200, {}, "fast", 0});
    platform::RunLoop loop(nullptr);
    for (int round = 1; round <= ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url("/hang")));
        ASSERT_TRUE(runUntil([&] { return recorder.status.has_value(); })) << "the reply's head came";

        platform::NetworkThread::stop();
        EXPECT_FALSE(platform::NetworkThread::running());
        loop.runTurn();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"httpResponseStatus", "ioError"}))
            << "the load ended on the first turn after stop()";
        EXPECT_TRUE(runUntil([&] { return server.abandonedReplies() == round; })) << "the connection was dropped";

        loader.load(URLRequest(server.url("/fast")));
        ASSERT_TRUE(runUntil([&] { return recorder.ended() && recorder.events.back() == "complete"; }));
        EXPECT_EQ(nettest::text(loader), "fast");
        EXPECT_TRUE(platform::NetworkThread::running());
    }
}

// A request made in the same turn as stop() never reaches a thread: it fails on a later turn, and
// no thread is started for it.
TEST_F(URLLoaderHttpTest, StoppingBeforeTheThreadStartsEndsTheRequestsQueuedForIt) {
    server.reply("/fast", HttpReply{200, {}, "fast", 0});
    platform::NetworkThread::stop();
    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(URLRequest(server.url("/fast")));
    platform::NetworkThread::stop();
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"ioError"});
    EXPECT_FALSE(platform::NetworkThread::running());
    EXPECT_TRUE(server.requests().empty());
}

// Run in a process of its own, whose dynamic loader finds a broken file under libcurl's name: the
// load is tried once, said once, and every HTTP request fails as an I/O error on a later turn.
TEST_F(URLLoaderHttpTest, WithoutLibcurlEachRequestFailsAsAnIoErrorAfterOneTrace) {
    const testsupport::TempFolder libraries;
    libraries.write("libcurl.so.4", "not a library");
    const testsupport::ScopedEnvironment searchPath("LD_LIBRARY_PATH", libraries.native().c_str());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const testsupport::TraceCapture trace;
            std::string faults;
            for (int request = 0; request < 3; ++request) {
                URLLoader loader;
                LoadRecorder recorder(loader);
                try {
                    loader.load(URLRequest(server.url("/record/add")));
                } catch (const platform::Error& error) {
                    faults += "load threw: " + error.message() + "\n";
                }
                if (!recorder.events.empty()) faults += "an event came inside load()\n";
                runUntil([&] { return recorder.ended(); });
                if (recorder.events != std::vector<std::string>{"ioError"} ||
                    recorder.errorID != URLLoader::STREAM_ERROR_ID) {
                    faults += "request " + std::to_string(request) + " did not fail as an I/O error\n";
                }
            }
            if (trace.lines().size() != 1 ||
                !trace.lines()[0].starts_with("[platform] Network requests are off: libcurl could not be loaded: ")) {
                faults += "traced: " + ::testing::PrintToString(trace.lines()) + "\n";
            }
            if (!server.requests().empty()) faults += "a request reached the server\n";
            std::cerr << faults;
            std::_Exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
