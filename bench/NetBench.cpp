// The network layer's share of each run-loop turn, the cost of building one analytics hit, the main
// thread's time to start the reports of a finished run, the longest frame of the play screen while
// a huge ranking reply is refused, what hostile replies to an analytics hit cost the main thread
// (the CPU time of an endless reply, the longest turn while eight loaders meet gzip bombs, heads
// without end, one header line without end or bodies of one-byte chunks), the longest turn while
// eight loaders take large bodies, reading the largest ranking reply taken as an object of many
// members, the longest turn while a loader takes a large text, the turn in which a large body
// fails, stopping the network thread while its servers hang, the main thread's share of the first
// request of a process, and how long the main thread waits to map memory while a body of unknown
// length grows.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/headless/HeadlessRun.h"
#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/Trace.h"
#include "platform/net/HTTPStatusEvent.h"
#include "platform/net/HttpHandOver.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLVariables.h"
#include "platform/system/Settings.h"
#include "platform/util/Json.h"
#include "services/analytics/GA.h"
#include "services/analytics/GAManager.h"
#include "services/ranking/YxHome.h"
#include "support/BenchMeasures.h"
#include "support/ChildProcess.h"
#include "support/ClosedPort.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* PLAYER = "A9993E36-4706-816A-BA3E-25717850C26C";

void runUntilNetworkIdle() {
    platform::RunLoop loop(nullptr);
    while (platform::TimerQueue::nextDueTime() || platform::MainLoop::hasPending()) loop.runTurn();
}

// The poll the run loop's timer runs, once the HTTP machinery is set up and nothing is in flight.
void BM_NetPollIdle(benchmark::State& state) {
    platform::HttpHandOver::poll();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) platform::HttpHandOver::poll();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["net_poll_idle_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NetPollIdle);

// An event hit's ten pairs, with the escaping a tester's category needs.
void BM_FormEncodeHit(benchmark::State& state) {
    platform::URLVariables hit;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hit.clear();
        hit.set("v", "1");
        hit.set("tid", "UA-00000000-1");
        hit.set("cid", "A9993E36-4706-816A-BA3E-25717850C26C");
        hit.set("ul", "en-us");
        hit.set("an", "com.vorn.quartzmeadow");
        hit.set("ea", "score");
        hit.set("ec", "record*** test ***");
        hit.set("el", "Score-137");
        hit.set("ev", "1");
        hit.set("t", "event");
        benchmark::DoNotOptimize(hit.toString());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["form_encode_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FormEncodeHit);

// A reply of the ranking server's size limit (64 KiB): one object of 8,000 distinct short names.
std::string manyNamesReply() {
    constexpr std::size_t REPLY_SIZE = 64 * 1024;
    constexpr int NAMES = 8000;
    static constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text = "{";
    for (int name = 0; name < NAMES; ++name) {
        text += '"';
        for (int rest = name, letter = 0; letter < 3; ++letter, rest /= static_cast<int>(LETTERS.size())) {
            text += LETTERS[static_cast<std::size_t>(rest) % LETTERS.size()];
        }
        text += "\":";
        text += static_cast<char>('0' + name % 10);
        text += ',';
    }
    text.back() = ' ';
    text.resize(REPLY_SIZE - 1, ' ');
    return text + '}';
}

void BM_JsonManyKeys(benchmark::State& state) {
    const std::string reply = manyNamesReply();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(platform::Json::parse(reply));
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["json_keys_64k_ms"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JsonManyKeys)->Unit(benchmark::kMillisecond);

// The end of a first run: three analytics hits and the score POST are started (timed), then left
// to fail against the closed port before the next run (not timed). A first round, not timed, starts
// the network thread, which loads libcurl, as the game's first request does once per process
// (first_request_turn_ms measures that).
void BM_RunEndRequests(benchmark::State& state) {
    const std::string base = "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort());
    setenv(platform::Settings::environmentName("ga_url").c_str(), (base + "/collect").c_str(), 1);
    setenv(platform::Settings::environmentName("ranking_url").c_str(), "http://127.0.0.1", 1);
    setenv(platform::Settings::environmentName("ranking_port").c_str(), base.substr(base.rfind(':') + 1).c_str(), 1);
    platform::Settings::reload();
    services::GAManager::init("QM-00000000-0", "com.vorn.quartzmeadow", false, false, PLAYER);
    services::YxHome::getInstance().init(PLAYER);
    services::GAManager::getInstance().addPlayInstance(1, 12, 12);
    runUntilNetworkIdle();
    std::chrono::duration<double, std::micro> started{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        services::GAManager::getInstance().addPlayInstance(1, 12, 12);
        started += std::chrono::steady_clock::now() - start;
        runUntilNetworkIdle();
    }
    state.counters["run_end_requests_us"] = benchmark::Counter(started.count(), benchmark::Counter::kAvgIterations);
    services::GAManager::reset();
    services::YxHome::reset();
}
BENCHMARK(BM_RunEndRequests)->Iterations(200);

// The longest frame of each refusal of the ranking server's reply, while the play screen runs
// headless on the recording context (the network poll is then the only timer): from the score
// post until the exchange has ended.
std::vector<double> longestFramesWhileRefusing(benchmark::State& state) {
    constexpr int MAX_FRAMES = 100000;
    game::HeadlessRun::Options options;
    options.assetDirectory = QM_ASSET_PACK_DIR;
    options.immuneToScore = 1000000;
    game::HeadlessRun run(options);
    run.advance(10);
    services::YxHome::getInstance().init(PLAYER);
    std::vector<double> longestFrames;
    for (auto _ : state) {
        services::YxHome::getInstance().addScore(12);
        double longest = 0.0;
        for (int frame = 0; frame < MAX_FRAMES && platform::TimerQueue::nextDueTime(); ++frame) {
            const auto start = std::chrono::steady_clock::now();
            run.advance(1);
            const std::chrono::duration<double, std::milli> frameTime = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, frameTime.count());
        }
        longestFrames.push_back(longest);
    }
    services::YxHome::reset();
    return longestFrames;
}

// A score post answered with 50 MB: the median over the refusals of their longest frame.
void BM_ReplyOverLimitFrame(benchmark::State& state) {
    testsupport::LocalHttpServer server;
    server.reply("/record/add", testsupport::HttpReply{200, {}, "", 0, 0, 50u << 20});
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    {
        const std::string port = std::to_string(server.port());
        const testsupport::ScopedEnvironment rankingUrl(platform::Settings::environmentName("ranking_url").c_str(),
                                                        "http://127.0.0.1");
        const testsupport::ScopedEnvironment rankingPort(platform::Settings::environmentName("ranking_port").c_str(),
                                                         port.c_str());
        platform::Settings::reload();
        state.counters["reply_over_limit_frame_ms"] = benchsupport::median(longestFramesWhileRefusing(state));
    }
    platform::Settings::reload();
    platform::Trace::setSink(previousSink);
}
BENCHMARK(BM_ReplyOverLimitFrame)->Iterations(5);

double wallMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Turns of the run loop at the frame rate until the network is idle, as the game's loop runs them
// (the network poll is then the only timer): the longest turn in milliseconds of `clock` (the wall
// clock, or the main thread's CPU time, which a busy machine's other work does not inflate).
double longestTurnUntilNetworkIdle(double (*clock)() = wallMilliseconds) {
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / platform::RunLoop::FRAME_RATE));
    platform::RunLoop loop(nullptr);
    double longest = 0.0;
    while (platform::TimerQueue::nextDueTime() || platform::MainLoop::hasPending()) {
        const auto start = std::chrono::steady_clock::now();
        const double turnStart = clock();
        loop.runTurn();
        longest = std::max(longest, clock() - turnStart);
        std::this_thread::sleep_until(start + frame);
    }
    return longest;
}

// One analytics hit per iteration, answered with `reply`, each measured by `measure` (given the
// function that sends the hit, it sends it and returns a figure once its exchange has ended).
template <class Measure>
std::vector<double> hitsAnsweredWith(benchmark::State& state, const testsupport::HttpReply& reply, Measure measure) {
    testsupport::LocalHttpServer server;
    server.reply("/collect", reply);
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    std::vector<double> figures;
    {
        const std::string url = server.url("/collect");
        const testsupport::ScopedEnvironment gaUrl(platform::Settings::environmentName("ga_url").c_str(), url.c_str());
        platform::Settings::reload();
        services::GA ga("QM-00000000-0", "com.vorn.quartzmeadow", PLAYER);
        ga.setSecure(false);
        const auto sendHit = [&] { ga.addEvent("score", "Score-12", 1, "record"); };
        for (auto _ : state) figures.push_back(measure(sendHit));
    }
    platform::Settings::reload();
    platform::Trace::setSink(previousSink);
    return figures;
}

// A hit answered with a body without end: the main thread's CPU time from the hit until its
// exchange has ended, the median over the hits.
void BM_ReplyEndlessCpu(benchmark::State& state) {
    const testsupport::HttpReply endless{200, {}, "", 0, 0, testsupport::ENDLESS, false};
    state.counters["reply_endless_cpu_ms"] =
        benchsupport::median(hitsAnsweredWith(state, endless, [](const auto& sendHit) {
            const double start = threadCpuMilliseconds();
            sendHit();
            longestTurnUntilNetworkIdle();
            return threadCpuMilliseconds() - start;
        }));
}
BENCHMARK(BM_ReplyEndlessCpu)->Iterations(5);

// Eight loaders at once (as many as are under way together), each reading `reply`: the main
// thread's CPU time in the longest turn over every iteration, from their start until every exchange
// has ended.
double longestTurnOfEightLoaders(benchmark::State& state, const testsupport::HttpReply& reply) {
    constexpr int LOADERS = 8;
    testsupport::LocalHttpServer server;
    server.reply("/reply", reply);
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    double longestTurn = 0.0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<platform::URLLoader>> loaders;
        for (int loader = 0; loader < LOADERS; ++loader) {
            loaders.push_back(std::make_unique<platform::URLLoader>());
            loaders.back()->load(platform::URLRequest(server.url("/reply")));
        }
        longestTurn = std::max(longestTurn, longestTurnUntilNetworkIdle(threadCpuMilliseconds));
    }
    platform::Trace::setSink(previousSink);
    return longestTurn;
}

// Replies of 1 GiB of spaces in a gzip transfer encoding, about 1 MB on the wire each.
void BM_ReplyBombTurn(benchmark::State& state) {
    const testsupport::HttpReply bomb{200, {{"Transfer-Encoding", "gzip"}}, "", 0, 0, 1u << 30, false, true};
    state.counters["reply_bomb_turn_ms"] = longestTurnOfEightLoaders(state, bomb);
}
BENCHMARK(BM_ReplyBombTurn)->Iterations(5);

// Heads without end: header lines streamed until the client hangs up.
void BM_ReplyHeaderFloodTurn(benchmark::State& state) {
    testsupport::HttpReply flood{200, {}, "", 0};
    flood.headerLineBytes = testsupport::ENDLESS;
    state.counters["reply_header_flood_turn_ms"] = longestTurnOfEightLoaders(state, flood);
}
BENCHMARK(BM_ReplyHeaderFloodTurn)->Iterations(5);

// Heads ending in one header line without end, streamed until the client hangs up.
void BM_ReplyLongHeaderLineTurn(benchmark::State& state) {
    testsupport::HttpReply longLine{200, {}, "", 0};
    longLine.headerLineBytes = testsupport::ENDLESS;
    longLine.oneHeaderLine = true;
    state.counters["reply_long_header_line_turn_ms"] = longestTurnOfEightLoaders(state, longLine);
}
BENCHMARK(BM_ReplyLongHeaderLineTurn)->Iterations(5);

// Valid bodies of 64 KiB, sent as one-byte chunks ("1\r\nX\r\n" ...).
void BM_ReplyTinyChunksTurn(benchmark::State& state) {
    testsupport::HttpReply tinyChunks{200, {}, "", 0, 0, 64u << 10};
    tinyChunks.chunkBytes = 1;
    state.counters["reply_tiny_chunks_turn_ms"] = longestTurnOfEightLoaders(state, tinyChunks);
}
BENCHMARK(BM_ReplyTinyChunksTurn)->Iterations(5);

// Valid bodies of 64 MiB each: the main thread takes them whole, a bounded share a turn.
void BM_ReplyLargeBodiesTurn(benchmark::State& state) {
    const testsupport::HttpReply large{200, {}, "", 0, 0, 64u << 20};
    state.counters["reply_large_bodies_turn_ms"] = longestTurnOfEightLoaders(state, large);
}
BENCHMARK(BM_ReplyLargeBodiesTurn)->Iterations(1);

// The main thread's CPU time in the turn of the run loop that ends `loader`'s load, its turns run
// a millisecond apart until the network is idle: often enough that a gigabyte comes within its
// timeout, and, as in the game, with the main thread asleep between turns.
double endingTurnUntilNetworkIdle(platform::URLLoader& loader) {
    platform::RunLoop loop(nullptr);
    double endingTurn = 0.0;
    bool ended = false;
    const auto end = [&ended](platform::NativeEvent&) { ended = true; };
    for (const char* type : {platform::URLLoader::COMPLETE, platform::IOErrorEvent::IO_ERROR}) {
        loader.addEventListener(type, platform::URLLoader::NativeListener::of(end));
    }
    while (platform::TimerQueue::nextDueTime() || platform::MainLoop::hasPending()) {
        const double turnStart = threadCpuMilliseconds();
        const bool endedBefore = ended;
        loop.runTurn();
        if (ended && !endedBefore) endingTurn = threadCpuMilliseconds() - turnStart;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return endingTurn;
}

// Replies that announce 1 GiB and close 1 MiB short, which fail once the network thread received
// 1023 MiB of them: the main thread's CPU time in the turn that raises the load's "ioError", the
// longest over the iterations.
void BM_ReplyFailedLargeBodyTurn(benchmark::State& state) {
    constexpr std::size_t SENT_BYTES = (1u << 30) - (1u << 20);
    testsupport::HttpReply cutShort{200, {}, "", 0, 0, SENT_BYTES};
    cutShort.missingBytes = 1u << 20;
    testsupport::LocalHttpServer server;
    server.reply("/cut", cutShort);
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    double longestTurn = 0.0;
    for (auto _ : state) {
        platform::URLRequest request(server.url("/cut"));
        platform::URLLoader loader;
        loader.load(request);
        longestTurn = std::max(longestTurn, endingTurnUntilNetworkIdle(loader));
        if (loader.bytesLoaded() != static_cast<double>(SENT_BYTES)) state.SkipWithError("the reply did not come");
    }
    platform::Trace::setSink(previousSink);
    state.counters["reply_failed_large_body_turn_ms"] = longestTurn;
}
BENCHMARK(BM_ReplyFailedLargeBodyTurn)->Iterations(3);

// A reply of 64 MiB taken as text: the main thread's CPU time in its longest turn, from the load
// until its exchange has ended, the longest over the iterations.
void BM_ReplyLargeTextTurn(benchmark::State& state) {
    testsupport::LocalHttpServer server;
    server.reply("/text", testsupport::HttpReply{200, {}, "", 0, 0, 64u << 20});
    double longestTurn = 0.0;
    for (auto _ : state) {
        platform::URLLoader loader;
        loader.setDataFormat(platform::URLLoaderDataFormat::TEXT);
        loader.load(platform::URLRequest(server.url("/text")));
        longestTurn = std::max(longestTurn, longestTurnUntilNetworkIdle(threadCpuMilliseconds));
        if (loader.text().size() != 64u << 20) state.SkipWithError("the text did not come whole");
    }
    state.counters["reply_large_text_turn_ms"] = longestTurn;
}
BENCHMARK(BM_ReplyLargeTextTurn)->Iterations(3);

// Maps 1 MiB, writes to it and unmaps it, as the main thread's allocations and drawing map memory.
void mapOneMebibyte() {
    constexpr std::size_t BYTES = 1u << 20;
    void* mapped = mmap(nullptr, BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("no room to map 1 MiB");
    static_cast<volatile char*>(mapped)[0] = 1;
    munmap(mapped, BYTES);
}

// A reply of 1 GiB without an announced length, which the network thread grows as it comes: the
// longest wall time the main thread took to map 1 MiB after one of its turns, run a millisecond
// apart until the network is idle.
void BM_ReplyGrowingBodyMapWait(benchmark::State& state) {
    constexpr std::size_t BODY_BYTES = 1u << 30;
    testsupport::HttpReply unannounced{200, {}, "", 0, 0, BODY_BYTES};
    unannounced.announcesLength = false;
    testsupport::LocalHttpServer server;
    server.reply("/growing", unannounced);
    double longestWait = 0.0;
    for (auto _ : state) {
        platform::URLLoader loader;
        loader.load(platform::URLRequest(server.url("/growing")));
        platform::RunLoop loop(nullptr);
        while (platform::TimerQueue::nextDueTime() || platform::MainLoop::hasPending()) {
            loop.runTurn();
            const double start = wallMilliseconds();
            mapOneMebibyte();
            longestWait = std::max(longestWait, wallMilliseconds() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (loader.bytesLoaded() != static_cast<double>(BODY_BYTES)) state.SkipWithError("the body did not come");
    }
    state.counters["reply_growing_body_map_ms"] = longestWait;
}
BENCHMARK(BM_ReplyGrowingBodyMapWait)->Iterations(1);

// The first request of a process, in a process of its own each time (bench/firstrequest), so that
// whatever the process sets up for its first request is measured: the main thread's CPU time in
// load() and in its longest turn until the load ended, the median over the launches.
void BM_FirstRequestTurn(benchmark::State& state) {
    constexpr int LAUNCHES = 5;
    testsupport::LocalHttpServer server;
    server.reply("/first", testsupport::HttpReply{200, {}, "first", 0});
    const testsupport::TempFolder folder;
    try {
        for (auto _ : state) {
            std::vector<double> launches;
            for (int launch = 0; launch < LAUNCHES; ++launch) {
                const testsupport::ChildProcess child = testsupport::ChildProcess::run(
                    {QM_FIRST_REQUEST, server.url("/first")}, folder.path() / "output.txt");
                const std::string mark = "first_request_turn_ms: ";
                const std::size_t at = child.output.find(mark);
                if (child.exitStatus != 0 || at == std::string::npos) {
                    throw std::runtime_error("exit status " + std::to_string(child.exitStatus) + ": " + child.output);
                }
                launches.push_back(std::stod(child.output.substr(at + mark.size())));
            }
            state.counters["first_request_turn_ms"] = benchsupport::median(launches);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("the first request failed: ") + failure.what()).c_str());
    }
}
BENCHMARK(BM_FirstRequestTurn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight loaders whose servers hang mid-reply: the longest time over the iterations that stopping
// the network thread takes, as the game's shutdown stops it.
void BM_NetworkStop(benchmark::State& state) {
    constexpr int LOADERS = 8;
    constexpr int HANG_MS = 20000;
    testsupport::LocalHttpServer server;
    server.reply("/hang", testsupport::HttpReply{200, {}, "late", HANG_MS});
    const platform::Trace::Sink previousSink = platform::Trace::setSink([](std::string_view) {});
    double longestStop = 0.0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<platform::URLLoader>> loaders;
        int heads = 0;
        for (int loader = 0; loader < LOADERS; ++loader) {
            loaders.push_back(std::make_unique<platform::URLLoader>());
            loaders.back()->addEventListener(platform::HTTPStatusEvent::HTTP_RESPONSE_STATUS,
                                             platform::URLLoader::NativeListener::of([&] { ++heads; }));
            loaders.back()->load(platform::URLRequest(server.url("/hang")));
        }
        platform::RunLoop loop(nullptr);
        while (heads < LOADERS) loop.runTurn();
        const auto start = std::chrono::steady_clock::now();
        platform::NetworkThread::stop();
        const std::chrono::duration<double, std::milli> stopping = std::chrono::steady_clock::now() - start;
        longestStop = std::max(longestStop, stopping.count());
        runUntilNetworkIdle();
    }
    state.counters["network_stop_ms"] = longestStop;
    platform::Trace::setSink(previousSink);
}
BENCHMARK(BM_NetworkStop)->Iterations(5);

}  // namespace
