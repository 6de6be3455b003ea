/*
 * Loads replies of many shapes from a LocalHttpServer and compares what each load ends with,
 * summed up in a LoadOutcome. Each shape is loaded once with the loader alone and once while
 * BusyLoaders keeps seven other loaders taking large bodies. load() records one loader's events,
 * kept text, bytesLoaded and the trace lines captured while it runs.
 * loadWhileOthersTakeLargeBodies() starts the busy loaders, waits until each has reported
 * progress, runs load(), then waits for the others to finish whole. A second test closes a loader
 * in each phase of an exchange and checks that nothing is raised after close(); since the server
 * is shared by all cases of a test, counts read from it are taken as differences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadRecorder.h"
#include "platform/net/URLLoader.h"
#include "support/LocalHttpServer.h"
#include "support/TraceCapture.h"

namespace {

using nettest::LoadRecorder;
using nettest::runUntil;
using platform::URLLoader;
using platform::URLRequest;
using testsupport::HttpReply;

// Seven others plus the loader under test make eight exchanges at once.
constexpr int OTHER_LOADERS = 7;
// 6 << 20 = 6291456 bytes, i.e. 6 MiB.
constexpr std::size_t LARGE_BODY_BYTES = 6u << 20;
// 60 << 10 = 61440 bytes, i.e. 60 KiB.
constexpr std::size_t TINY_CHUNKS_BODY_BYTES = 60u << 10;
// A reply delay far past any wait in these tests, so the server stays silent.
constexpr int SILENT_SERVER_MS = 20000;

// What a load ended with: its events (a run of "progress" events counted as one, since how a body
// is cut into them depends on what else is loading), the body kept, the trace lines.
struct LoadOutcome {
    std::vector<std::string> events;
    std::string body;
    double bytesLoaded = 0.0;
    std::vector<std::string> traces;

    // The defaulted comparison compares all four fields, so a mismatch in any one of them fails
    // the EXPECT_EQ.
    bool operator==(const LoadOutcome&) const = default;
};

// gtest finds this by argument lookup and uses it to print a LoadOutcome in failure messages; only
// the body's size is printed, since a body here can run to tens of kilobytes.
void PrintTo(const LoadOutcome& outcome, std::ostream* out) {
    *out << "events " << ::testing::PrintToString(outcome.events) << ", " << outcome.body.size()
         << " body bytes, bytesLoaded " << outcome.bytesLoaded << ", traces "
         << ::testing::PrintToString(outcome.traces);
}

// Drops a "progress" only when the last kept event is also "progress": ["httpResponseStatus",
// "progress", "progress", "complete"] becomes ["httpResponseStatus", "progress", "complete"],
// while progress runs split by another event stay apart.
std::vector<std::string> withProgressRunsAsOne(const std::vector<std::string>& events) {
    std::vector<std::string> kept;
    for (const std::string& event : events) {
        if (event != "progress" || kept.empty() || kept.back() != "progress") kept.push_back(event);
    }
    return kept;
}

// Loaders taking large bodies, each under way once it has reported progress.
class BusyLoaders {
public:
    explicit BusyLoaders(testsupport::LocalHttpServer& server) {
        // Every busy loader fetches this one route, whose reply is LARGE_BODY_BYTES of filler
        // after an empty body.
        server.reply("/large", HttpReply{200, {}, "", 0, 0, LARGE_BODY_BYTES});
        for (int loader = 0; loader < OTHER_LOADERS; ++loader) {
            mLoaders.push_back(std::make_unique<URLLoader>());
            mRecorders.push_back(std::make_unique<LoadRecorder>(*mLoaders.back()));
            mLoaders.back()->load(URLRequest(server.url("/large")));
        }
    }

    // A loader counts as under way once its recorder holds at least one progress entry.
    bool allUnderWay() const {
        for (const auto& recorder : mRecorders) {
            if (recorder->progress.empty()) return false;
        }
        return true;
    }

    bool allEnded() const {
        for (const auto& recorder : mRecorders) {
            if (!recorder->ended()) return false;
        }
        return true;
    }

    // Reads events.back(), so it belongs after allEnded(), when every recorder holds an event; a
    // loader passes only if it ended with "complete" and kept exactly LARGE_BODY_BYTES.
    bool allComplete() const {
        for (std::size_t loader = 0; loader < mLoaders.size(); ++loader) {
            if (mRecorders[loader]->events.back() != "complete" || !mLoaders[loader]->data() ||
                mLoaders[loader]->data()->size() != LARGE_BODY_BYTES) {
                return false;
            }
        }
        return true;
    }

private:
    // The two vectors share an index; unique_ptr keeps each loader at a fixed address for its
    // recorder while the vector grows.
    std::vector<std::unique_ptr<URLLoader>> mLoaders;
    std::vector<std::unique_ptr<LoadRecorder>> mRecorders;
};

class URLLoaderReplyShapesTest : public ::testing::Test {
protected:
    // The TraceCapture lives only for this call, so the outcome's traces are the lines written
    // while this load ran.
    LoadOutcome load(const URLRequest& request) {
        const testsupport::TraceCapture trace;
        URLLoader loader;
        LoadRecorder recorder(loader);
        loader.load(request);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing
        // function and can only be used where it returns void.
        EXPECT_TRUE(runUntil([&] { return recorder.ended(); }));
        return LoadOutcome{withProgressRunsAsOne(recorder.events), nettest::text(loader), loader.bytesLoaded(),
                           trace.lines()};
    }

    LoadOutcome loadWhileOthersTakeLargeBodies(const URLRequest& request) {
        // The busy loaders are destroyed at the end of this call, after they have ended.
        BusyLoaders others(server);
        // Waiting until every other loader is taking its body makes the measured reply share the
        // network with them from its first byte.
        EXPECT_TRUE(runUntil([&] { return others.allUnderWay(); }));
        const LoadOutcome outcome = load(request);
        // Waiting for the others to end before returning keeps them from running into the next
        // shape.
        EXPECT_TRUE(runUntil([&] { return others.allEnded(); }));
        EXPECT_TRUE(others.allComplete()) << "the other loaders took their bodies whole";
        return outcome;
    }

    testsupport::LocalHttpServer server;
};

// Each helper below takes a reply by value and returns a changed copy, so a shape can be written
// inline in the table.
HttpReply earlyHinted(HttpReply reply) {
    reply.earlyHints = true;
    return reply;
}

HttpReply chunkedWithTrailer(HttpReply reply) {
    reply.chunkBytes = 4;
    reply.trailers = {{"X-Checksum", "5d41402a"}};
    return reply;
}

HttpReply chunkedWithEndlessTrailer(HttpReply reply) {
    reply.chunkBytes = 4;
    reply.trailerLineBytes = testsupport::ENDLESS;
    return reply;
}

HttpReply inOneByteChunks(HttpReply reply) {
    reply.chunkBytes = 1;
    return reply;
}

// A reply whose head never ends; oneLine chooses whether the endless bytes form a single header
// line, as the two table cases use it.
HttpReply headWithoutEnd(bool oneLine) {
    HttpReply reply{200, {}, "", 0};
    reply.headerLineBytes = testsupport::ENDLESS;
    reply.oneHeaderLine = oneLine;
    return reply;
}

// Every shape of reply ends the same way whether it is loaded alone or while the network is busy
// with other replies: what is kept, what is refused and what is said does not depend on how the
// reply's bytes fall into the turns of the main loop.
TEST_F(URLLoaderReplyShapesTest, EachReplyShapeEndsTheSameAloneAndWhileOtherLoadersTakeLargeBodies) {
    // The event list of a load that ends well, with progress runs counted as one.
    const std::vector<std::string> completed = {"httpResponseStatus", "progress", "complete"};
    // The trailer case expects this same text, so the 32768-byte cap applies to trailer lines as
    // well as to the head.
    const std::string headersTooLong = "its headers are longer than 32768 bytes";
    const std::string switchedProtocols = "it switches protocols (status 101), which was not asked for";
    const HttpReply switchingProtocols{101, {{"Upgrade", "websocket"}}, "", 0, 0, testsupport::ENDLESS, false};
    // 2 + (61440 - 2) = 61440 bytes, the same total the one-byte-chunk reply sends.
    const std::string tinyChunksBody = "{}" + std::string(TINY_CHUNKS_BODY_BYTES - 2, ' ');
    const struct {
        const char* name;
        HttpReply reply;
        bool dropsReply;
        std::vector<std::string> events;
        std::string body;
        std::string refusal;  // the trace's reason, empty when nothing is traced
    } shapes[] = {
        {"plain", HttpReply{200, {}, "plain reply", 0}, false, completed, "plain reply", ""},
        {"103 Early Hints, then the reply", earlyHinted(HttpReply{200, {}, "hinted reply", 0}), false, completed,
         "hinted reply", ""},
        {"chunked with a trailer", chunkedWithTrailer(HttpReply{200, {}, "chunked reply", 0}), false, completed,
         "chunked reply", ""},
        {"gzip content encoding", HttpReply{200, {{"Content-Encoding", "gzip"}}, "{}", 0, 0, 0, true, true}, false,
         {"httpResponseStatus", "ioError"}, "", "it is encoded as gzip, which was not asked for"},
        {"endless body nobody reads", HttpReply{200, {}, "{}", 0, 0, testsupport::ENDLESS, false}, true,
         {"httpResponseStatus", "complete"}, "", ""},
        {"head past the cap", headWithoutEnd(false), false, {"ioError"}, "", headersTooLong},
        {"one header line without end", headWithoutEnd(true), false, {"ioError"}, "", headersTooLong},
        {"101 Switching Protocols, then bytes without end", switchingProtocols, false, {"ioError"}, "",
         switchedProtocols},
        {"101 Switching Protocols, then bytes without end, dropped", switchingProtocols, true, {"ioError"}, "",
         switchedProtocols},
        {"chunked, then one trailer line without end", chunkedWithEndlessTrailer(HttpReply{200, {}, "trailed", 0}),
         false, {"httpResponseStatus", "progress", "ioError"}, "", headersTooLong},
        {"60 KiB in one-byte chunks", inOneByteChunks(HttpReply{200, {}, "{}", 0, 0, TINY_CHUNKS_BODY_BYTES - 2}),
         false, completed, tinyChunksBody, ""},
    };
    for (const auto& [name, reply, dropsReply, events, body, refusal] : shapes) {
        SCOPED_TRACE(name);
        server.reply("/shape", reply);
        URLRequest request(server.url("/shape"));
        // With dropsReply set, the loader keeps no body: the endless body then ends with
        // "complete" and no progress, while the 101 reply is refused either way.
        request.setDropsReply(dropsReply);
        // bytesLoaded is expected non-zero only in shapes that report progress, and then it is
        // body plus filler: 11 for "plain reply", and 2 + 61438 = 61440 for the one-byte chunks.
        const bool progressed = std::count(events.begin(), events.end(), "progress") > 0;
        const double bytesLoaded = progressed ? static_cast<double>(reply.body.size() + reply.fillerBytes) : 0.0;
        LoadOutcome expected{events, body, bytesLoaded, {}};
        // A refusal's trace line is the fixed prefix, then the reason, then the request's URL.
        if (!refusal.empty()) expected.traces = {"[platform] HTTP reply dropped: " + refusal + ". URL: " + request.url()};
        EXPECT_EQ(load(request), expected) << "loaded alone";
        // The same expected outcome applies both ways, since how the bytes fall into loop turns
        // must not matter.
        EXPECT_EQ(loadWhileOthersTakeLargeBodies(request), expected) << "loaded while others take large bodies";
    }
}

// The phases are before the server answers, during the body, inside the progress event for the
// last byte, and after all bytes are sent but before any loop turn hands them over.
enum class ClosePhase { BEFORE_THE_HEAD, MID_BODY, IN_THE_LAST_PROGRESS, AFTER_THE_LAST_BYTE };

// close() ends the load for its caller at once in every phase of the exchange, also when the whole
// reply is in but "complete" has not been raised yet: nothing is raised after it.
TEST_F(URLLoaderReplyShapesTest, CloseInEachPhaseRaisesNothingAfterIt) {
    const struct {
        const char* name;
        HttpReply reply;
        ClosePhase phase;
        // True when close() comes before the server has sent the whole reply, so the server sees
        // the connection dropped.
        bool serverSeesHangUp;
    } cases[] = {
        {"before the head", HttpReply{200, {}, "late", 0, SILENT_SERVER_MS}, ClosePhase::BEFORE_THE_HEAD, true},
        {"mid-body", HttpReply{200, {}, "", 0, 0, LARGE_BODY_BYTES}, ClosePhase::MID_BODY, true},
        {"in the last progress event", HttpReply{200, {}, "whole", 0}, ClosePhase::IN_THE_LAST_PROGRESS, false},
        {"after the last byte, before any turn", HttpReply{200, {}, "whole", 0}, ClosePhase::AFTER_THE_LAST_BYTE,
         false},
    };
    for (const auto& [name, reply, phase, serverSeesHangUp] : cases) {
        SCOPED_TRACE(name);
        server.reply("/closed", reply);
        // The server is shared by all cases, so its counters are read before each case and
        // compared as differences.
        const int abandonedBefore = server.abandonedReplies();
        const int sentBefore = server.sentReplies();
        const std::size_t requestsBefore = server.requests().size();
        URLLoader loader;
        LoadRecorder recorder(loader);
        // The number of events recorded when close() returned; any event past it fails the case.
        std::size_t eventsAtClose = 0;
        bool closed = false;
        const auto closeNow = [&] {
            loader.close();
            closed = true;
            eventsAtClose = recorder.events.size();
        };
        loader.addEventListener(platform::ProgressEvent::PROGRESS,
                                URLLoader::NativeListener::of([&](platform::NativeEvent& event) {
                                    const auto& progress = static_cast<platform::ProgressEvent&>(event);
                                    // last holds when the event reports every byte of the total,
                                    // e.g. 5 of 5 for "whole"; in the large body, events before
                                    // the end have last false.
                                    const bool last = progress.bytesLoaded() == progress.bytesTotal();
                                    // MID_BODY closes on the first progress short of the total,
                                    // and IN_THE_LAST_PROGRESS closes on the one that reaches it;
                                    // the other two phases close from the test body.
                                    if ((phase == ClosePhase::MID_BODY && !last) ||
                                        (phase == ClosePhase::IN_THE_LAST_PROGRESS && last)) {
                                        closeNow();
                                    }
                                }));
        loader.load(URLRequest(server.url("/closed")));
        if (phase == ClosePhase::BEFORE_THE_HEAD) {
            // Closes only once the server has recorded the request, because its reply is held back
            // for SILENT_SERVER_MS.
            ASSERT_TRUE(runUntil([&] { return server.requests().size() == requestsBefore + 1; }));
            closeNow();
        } else if (phase == ClosePhase::AFTER_THE_LAST_BYTE) {
            // No turn runs: the reply is sent whole and given time to be read, but not handed over.
            const auto deadline = std::chrono::steady_clock::now() + nettest::EVENT_LIMIT;
            // Polls the server's count without turning the main loop, for up to EVENT_LIMIT.
            while (server.sentReplies() == sentBefore && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(server.sentReplies(), sentBefore + 1);
            // Gives the sent bytes 100 ms to reach the client before close().
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            closeNow();
        }
        // In the two listener phases close() runs inside a loop turn, so the loop is turned until
        // it has.
        ASSERT_TRUE(runUntil([&] { return closed; }));
        // Until no exchange is open and nothing waits for a turn: what a closed load might still raise
        // would come by then.
        EXPECT_TRUE(testsupport::runUntilIdle(nettest::EVENT_LIMIT));
        EXPECT_EQ(recorder.events.size(), eventsAtClose) << "events after close(): "
                                                          << ::testing::PrintToString(recorder.events);
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "complete"), 0);
        // Only the first two phases close before the whole reply is sent.
        if (serverSeesHangUp) {
            EXPECT_TRUE(runUntil([&] { return server.abandonedReplies() == abandonedBefore + 1; }))
                << "the exchange was stopped";
        }
    }
}

}  // namespace
