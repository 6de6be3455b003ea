#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "LoadRecorder.h"
#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/app/ThreadName.h"
#include "platform/net/HttpHandOver.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "support/AllocationCounter.h"
#include "support/LocalHttpServer.h"
#include "support/TraceCapture.h"

namespace {

using nettest::LoadRecorder;
using nettest::runUntil;
using platform::URLLoader;
using platform::URLLoaderDataFormat;
using platform::URLRequest;
using testsupport::HttpReply;

constexpr const char* NETWORK_THREAD = "qm-network";
constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

class URLLoaderMemoryTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::watchLargeAllocations("", 0, false); }

    testsupport::LocalHttpServer server;
};

HttpReply withoutLength(HttpReply reply) {
    reply.announcesLength = false;
    return reply;
}

HttpReply inChunksOf(std::size_t bytes, HttpReply reply) {
    reply.chunkBytes = bytes;
    return reply;
}

// A reply that fails its load, fetched in a data format against a reply limit.
struct FailingLoad {
    const char* name;
    HttpReply reply;
    const char* format;
    std::size_t limit;
};

// Loads the request in the data format and runs the main loop until the load ended, in an ioError.
void loadUntilItFails(URLLoader& loader, const URLRequest& request, const char* format) {
    loader.setDataFormat(format);
    LoadRecorder recorder(loader);
    loader.load(request);
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events.back(), "ioError");
}

HttpReply cutShortBy(std::size_t bytes, HttpReply reply) {
    reply.missingBytes = bytes;
    return reply;
}

// A body that a failed or refused reply brought is let go on the network thread, whatever ended
// it: the main thread frees none of it, so that no turn of the main loop grows with its size.
TEST_F(URLLoaderMemoryTest, AFailedOrRefusedBodyIsLetGoOnTheNetworkThread) {
    constexpr std::size_t BODY_BYTES = 8u << 20;
    constexpr std::size_t LARGE = 64u << 10;
    const HttpReply body{200, {}, "{}", 0, 0, BODY_BYTES - 2};
    const FailingLoad cases[] = {
        {"announced, cut short", cutShortBy(1u << 20, body), URLLoaderDataFormat::BINARY, URLRequest::NO_REPLY_LIMIT},
        {"announced, cut short, as text", cutShortBy(1u << 20, body), URLLoaderDataFormat::TEXT,
         URLRequest::NO_REPLY_LIMIT},
        {"of unknown length, past the limit", withoutLength(body), URLLoaderDataFormat::BINARY, BODY_BYTES / 2},
        {"chunked, past the limit, as text", inChunksOf(64u << 10, body), URLLoaderDataFormat::TEXT, BODY_BYTES / 2},
        {"with an error status", HttpReply{404, {}, "{}", 0, 0, BODY_BYTES - 2}, URLLoaderDataFormat::BINARY,
         URLRequest::NO_REPLY_LIMIT},
    };
    for (const auto& [name, reply, format, limit] : cases) {
        SCOPED_TRACE(name);
        server.reply("/failing", reply);
        URLRequest request(server.url("/failing"));
        request.setReplyLimit(limit);
        testsupport::watchLargeAllocations(NETWORK_THREAD, LARGE, false);
        {
            const testsupport::TraceCapture trace;
            URLLoader loader;
            ASSERT_NO_FATAL_FAILURE(loadUntilItFails(loader, request, format));
        }
        EXPECT_GE(testsupport::watchedAllocationBytes(), BODY_BYTES / 2) << "the body the network thread received";
        EXPECT_EQ(testsupport::watchedBytesFreedElsewhere(), 0u) << "bytes of it that the main thread freed";
    }
}

// The network thread fails every allocation above a few kilobytes, as a process out of memory
// would: a body or a head it cannot hold fails its load with one trace, whatever the reply limit and
// the data format, and nothing is thrown through libcurl. The thread goes on serving requests.
TEST_F(URLLoaderMemoryTest, WhatCannotBeAllocatedFailsItsLoadWithOneTraceAndTheNextLoadGoesOn) {
    constexpr std::size_t FAILING_ABOVE = 16u << 10;
    constexpr std::size_t BODY_BYTES = 4u << 20;
    const HttpReply body{200, {}, "{}", 0, 0, BODY_BYTES - 2};
    const FailingLoad cases[] = {
        {"announced body", body, URLLoaderDataFormat::BINARY, URLRequest::NO_REPLY_LIMIT},
        {"announced body, within a limit, as text", body, URLLoaderDataFormat::TEXT, 2 * BODY_BYTES},
        {"body of unknown length", withoutLength(body), URLLoaderDataFormat::BINARY, URLRequest::NO_REPLY_LIMIT},
        {"body of unknown length, as text", withoutLength(body), URLLoaderDataFormat::TEXT,
         URLRequest::NO_REPLY_LIMIT},
        {"chunked body", inChunksOf(4096, body), URLLoaderDataFormat::BINARY, URLRequest::NO_REPLY_LIMIT},
        {"endless body", HttpReply{200, {}, "{}", 0, 0, testsupport::ENDLESS, false}, URLLoaderDataFormat::BINARY,
         URLRequest::NO_REPLY_LIMIT},
        {"long header line", HttpReply{200, {{"X-Large", std::string(FAILING_ABOVE + 4096, 'h')}}, "{}", 0},
         URLLoaderDataFormat::BINARY, URLRequest::NO_REPLY_LIMIT},
    };
    testsupport::watchLargeAllocations(NETWORK_THREAD, FAILING_ABOVE, true);
    for (const auto& [name, reply, format, limit] : cases) {
        SCOPED_TRACE(name);
        server.reply("/large", reply);
        URLRequest request(server.url("/large"));
        request.setReplyLimit(limit);
        const testsupport::TraceCapture trace;
        URLLoader loader;
        ASSERT_NO_FATAL_FAILURE(loadUntilItFails(loader, request, format));
        EXPECT_EQ(loader.data(), nullptr);
        EXPECT_EQ(loader.text(), "");
        EXPECT_EQ(trace.lines(), std::vector<std::string>{"[platform] HTTP request failed: there is not enough "
                                                          "memory for it. URL: " + request.url()});
    }
    testsupport::watchLargeAllocations("", 0, false);
    server.reply("/large", body);
    URLLoader loader;
    LoadRecorder recorder(loader);
    loader.load(URLRequest(server.url("/large")));
    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.events.back(), "complete");
    ASSERT_TRUE(loader.data());
    EXPECT_EQ(loader.data()->size(), BODY_BYTES);
}

// Without room for anything on the network thread, a request fails with one trace: whether the
// thread cannot set itself up (it ends, and the next request starts another) or, running, cannot
// make the request's transfer. Either way the next request goes on.
TEST_F(URLLoaderMemoryTest, WithoutRoomOnTheNetworkThreadARequestFailsWithOneTraceAndTheNextGoesOn) {
    server.reply("/small", HttpReply{200, {}, "small", 0});
    const auto load = [&](std::vector<std::string>* traces = nullptr) {
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url("/small")));
        EXPECT_TRUE(runUntil([&] { return recorder.ended(); }));
        if (traces) *traces = trace.lines();
        return recorder.events.empty() ? std::string() : recorder.events.back();
    };
    for (const bool threadRunning : {false, true}) {
        SCOPED_TRACE(threadRunning ? "thread running" : "thread to start");
        if (threadRunning) {
            EXPECT_EQ(load(), "complete");
        } else {
            platform::NetworkThread::stop();
        }
        testsupport::watchLargeAllocations(NETWORK_THREAD, 1, true);
        std::vector<std::string> traces;
        EXPECT_EQ(load(&traces), "ioError");
        EXPECT_EQ(traces, std::vector<std::string>{"[platform] HTTP request failed: there is not enough memory for "
                                                   "it. URL: " + server.url("/small")});
        testsupport::watchLargeAllocations("", 0, false);
        EXPECT_EQ(load(), "complete");
        EXPECT_TRUE(platform::NetworkThread::running());
    }
}

// Any allocation that load() makes may fail: the load then either throws std::bad_alloc, leaving
// nothing registered and no wake-up of the network thread pending, or fails on a later turn. Either
// way the loader can be dropped at once, and the next load starts and completes, whether the
// network thread was running or stopped. Tasks already waiting on the main loop vary, so that the
// post that wakes the network thread is among the allocations: it needs one when it starts a new
// block of the loop's queue.
TEST_F(URLLoaderMemoryTest, ALoadWithoutRoomToStartLeavesNothingBehindAndTheNextLoadCompletes) {
    constexpr const char* CALLER = "qm-net-caller";
    constexpr int MOST_TASKS_WAITING = 16;
    server.reply("/small", HttpReply{200, {}, "small", 0});
    const std::string callerBefore = testsupport::currentThreadName();
    // The server's threads keep the name they were started with: only this thread's allocations fail.
    platform::ThreadName::set(CALLER);
    std::chrono::duration<double, std::milli> longestWait{0};
    const auto nextLoadCompletes = [&] {
        const auto start = std::chrono::steady_clock::now();
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url("/small")));
        const bool completed = runUntil([&] { return recorder.ended(); }) && recorder.events.back() == "complete";
        longestWait = std::max<std::chrono::duration<double, std::milli>>(longestWait,
                                                                          std::chrono::steady_clock::now() - start);
        return completed;
    };
    for (const bool threadRunning : {true, false}) {
        SCOPED_TRACE(threadRunning ? "network thread running" : "network thread stopped");
        for (int tasksWaiting = 0; tasksWaiting < MOST_TASKS_WAITING; ++tasksWaiting) {
            SCOPED_TRACE(std::to_string(tasksWaiting) + " tasks waiting on the main loop");
            bool anAllocationFailed = true;
            for (std::size_t ordinal = 1; anAllocationFailed; ++ordinal) {
                SCOPED_TRACE("allocation " + std::to_string(ordinal) + " of load()");
                if (threadRunning) {
                    ASSERT_TRUE(nextLoadCompletes());
                } else {
                    platform::NetworkThread::stop();
                }
                for (int task = 0; task < tasksWaiting; ++task) platform::MainLoop::post([] {});
                const URLRequest request(server.url("/small"));
                auto loader = std::make_shared<URLLoader>();
                LoadRecorder recorder(*loader);
                bool thrown = false;
                testsupport::failAllocation(CALLER, ordinal);
                try {
                    loader->load(request);
                } catch (const std::bad_alloc&) {
                    thrown = true;
                }
                testsupport::failAllocation("", 0);
                anAllocationFailed = testsupport::allocationFailed();
                EXPECT_TRUE(anAllocationFailed || !thrown);
                if (thrown) {
                    loader.reset();
                } else {
                    ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
                    EXPECT_NE(recorder.events.back(), "securityError");
                }
                ASSERT_TRUE(nextLoadCompletes()) << "the next load";
            }
        }
    }
    platform::ThreadName::set(callerBefore);
    std::cout << "The longest wait for a load to complete: " << longestWait.count() << " ms\n";
}

// Any allocation that the network thread makes for a load may fail, its own or libcurl's: the load
// then fails with one trace saying that there was not enough memory, never with another reason nor
// without one, and the next load completes. Among them is the one without which libcurl sends the
// request without its query, which would bring another resource's reply.
TEST_F(URLLoaderMemoryTest, EachFailingAllocationOfTheNetworkThreadFailsItsLoadForWantOfMemory) {
    server.reply("/small?n=1", HttpReply{200, {}, "small", 0});
    server.reply("/small", HttpReply{200, {}, "another resource", 0});
    const auto load = [&](std::vector<std::string>& traces) {
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url("/small?n=1")));
        EXPECT_TRUE(runUntil([&] { return recorder.ended(); }));
        traces = trace.lines();
        return recorder.events.empty() ? std::string() : recorder.events.back();
    };
    std::vector<std::string> traces;
    ASSERT_EQ(load(traces), "complete") << "the network thread runs";
    const std::vector<std::string> outOfMemory = {
        "[platform] HTTP request failed: there is not enough memory for it. URL: " + server.url("/small?n=1")};
    std::size_t failingPoints = 0;
    bool anAllocationFailed = true;
    for (std::size_t ordinal = 1; anAllocationFailed; ++ordinal) {
        SCOPED_TRACE("allocation " + std::to_string(ordinal) + " of the network thread");
        testsupport::failAllocation(NETWORK_THREAD, ordinal);
        const std::string event = load(traces);
        testsupport::failAllocation("", 0);
        anAllocationFailed = testsupport::allocationFailed();
        if (anAllocationFailed) {
            ++failingPoints;
            EXPECT_EQ(event, "ioError");
            EXPECT_EQ(traces, outOfMemory);
        } else {
            EXPECT_EQ(event, "complete");
        }
        EXPECT_EQ(load(traces), "complete") << "the next load";
    }
    std::cout << "Allocations of the network thread for one load: " << failingPoints << "\n";
}

// A body whose length the reply announces is given its room once, in either format: the network
// thread's large allocations add up to the body, not to the copies a growing buffer makes.
TEST_F(URLLoaderMemoryTest, AnAnnouncedBodyIsHeldOnce) {
    constexpr std::size_t BODY_BYTES = 16u << 20;
    constexpr std::size_t LARGE = 64u << 10;
    server.reply("/announced", HttpReply{200, {}, "{}", 0, 0, BODY_BYTES - 2});
    for (const char* format : {URLLoaderDataFormat::BINARY, URLLoaderDataFormat::TEXT}) {
        SCOPED_TRACE(format);
        testsupport::watchLargeAllocations(NETWORK_THREAD, LARGE, false);
        URLLoader loader;
        loader.setDataFormat(format);
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url("/announced")));
        ASSERT_TRUE(runUntil([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.events.back(), "complete");
        EXPECT_EQ(loader.bytesLoaded(), static_cast<double>(BODY_BYTES));
        EXPECT_LE(testsupport::watchedAllocationBytes(), BODY_BYTES + 1) << "the network thread's large allocations";
    }
}

// The network thread keeps the body in the form the data format asks for as the load starts, so
// that the main thread takes a text as it takes bytes: without making room for it, nor copying it.
// A caller that changes the format while loading still gets the body in the new one.
TEST_F(URLLoaderMemoryTest, ABodyComesInEachFormatWithoutACopyOnTheMainThread) {
    constexpr std::size_t BODY_BYTES = 8u << 20;
    const std::string content = "{}" + std::string(BODY_BYTES - 2, ' ');
    server.reply("/marked", HttpReply{200, {}, BYTE_ORDER_MARK + content.substr(0, 2), 0, 0, BODY_BYTES - 2});
    const struct {
        const char* atLoad;
        const char* atEnd;
        bool copied;
    } cases[] = {
        {URLLoaderDataFormat::TEXT, URLLoaderDataFormat::TEXT, false},
        {URLLoaderDataFormat::BINARY, URLLoaderDataFormat::BINARY, false},
        {URLLoaderDataFormat::TEXT, URLLoaderDataFormat::BINARY, true},
        {URLLoaderDataFormat::BINARY, URLLoaderDataFormat::TEXT, true},
    };
    for (const auto& [atLoad, atEnd, copied] : cases) {
        SCOPED_TRACE(std::string(atLoad) + " at the start, " + atEnd + " at the end");
        URLLoader loader;
        loader.setDataFormat(atLoad);
        LoadRecorder recorder(loader);
        loader.load(URLRequest(server.url("/marked")));
        loader.setDataFormat(atEnd);
        platform::RunLoop loop(nullptr);
        testsupport::takeLargestAllocationOfThisThread();
        const auto deadline = std::chrono::steady_clock::now() + nettest::EVENT_LIMIT;
        while (!recorder.ended() && std::chrono::steady_clock::now() < deadline) {
            loop.runTurn();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::size_t largestAllocation = testsupport::takeLargestAllocationOfThisThread();
        ASSERT_EQ(recorder.events.back(), "complete");
        if (std::string(atEnd) == URLLoaderDataFormat::TEXT) {
            EXPECT_TRUE(loader.text() == content) << "the text, without its byte-order mark";
        } else {
            ASSERT_TRUE(loader.data());
            EXPECT_TRUE(nettest::text(loader) == BYTE_ORDER_MARK + content) << "the bytes, as sent";
        }
        if (!copied) {
            EXPECT_LE(largestAllocation, platform::HttpHandOver::TURN_RECEIVE_BYTES)
                << "the largest block the main thread allocated while the body came";
        }
    }
}

}  // namespace
