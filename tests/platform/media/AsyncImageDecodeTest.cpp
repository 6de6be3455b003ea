/*
 * Tests of decoding pictures on worker threads. Some tests call ImageDecodeWorkers directly;
 * others go through Loader with the ON_LOAD policy. Decode results are expected to come back only
 * through MainLoop turns on the main thread. Failures become ioError events, and loads that were
 * replaced, unloaded or destroyed announce nothing. A picture decoded ahead is handed to a later
 * decode of the same bytes instead of being decoded again. Since worker results arrive at unknown
 * times, turnUntil polls the loop with a deadline, and TearDown drains it so no result from one
 * test is delivered inside the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/WorkerThreads.h"
#include "platform/display/Bitmap.h"
#include "platform/media/ImageDecodeWorkers.h"
#include "platform/media/ImageDecodingPolicy.h"
#include "platform/media/Loader.h"
#include "platform/media/LoaderContext.h"
#include "platform/util/ErrorEvent.h"
#include "LoadOutcome.h"
#include "support/PictureFiles.h"
#include "support/PngDecodeGate.h"

namespace {

using platform::BitmapData;
using platform::Loader;
using platform::LoaderInfo;
using platform::MainLoop;
using platform::NativeEvent;
using testsupport::PngDecodeGate;

// The ON_LOAD policy makes Loader decode the loaded bytes on the workers instead of leaving them
// for later.
platform::LoaderContext decodeOnLoad() {
    platform::LoaderContext context;
    context.imageDecodingPolicy = platform::ImageDecodingPolicy::ON_LOAD;
    return context;
}

// Turns the main loop until `done` holds or a few seconds have passed.
template <class Condition>
bool turnUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each pass runs whatever has arrived, then sleeps 1 ms so workers get time to progress
    // instead of the loop spinning.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        MainLoop::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked once more so that a condition met right at the deadline still counts as true.
    return done();
}

using mediatest::LoadOutcome;

class AsyncImageDecodeTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::runPending(); }
    void TearDown() override {
        // Waits until workers have handed back everything, so no delivery from this test falls
        // inside the next test's turns.
        turnUntil([] { return !MainLoop::hasPending(); });
    }
};

TEST_F(AsyncImageDecodeTest, DecodesOnWorkersAndHandsResultsBackOnTheMainThread) {
    ASSERT_GE(platform::ImageDecodeWorkers::threadCount(), 1u);
    const std::thread::id mainThread = std::this_thread::get_id();
    // Each picture gets a distinct width from 1 to 8, so the widths show which deliveries arrived
    // and that none came twice.
    constexpr int COUNT = 8;
    std::vector<std::thread::id> deliveredOn;
    std::vector<int> widths;
    for (int width = 1; width <= COUNT; ++width) {
        const std::vector<std::uint8_t> png = testsupport::encodePng(BitmapData(width, 3, true, 0x80FF0000));
        // The callback touches test locals without locking; that only holds if it runs on the main
        // thread, which the last loop checks.
        platform::ImageDecodeWorkers::decode(png, [&](std::shared_ptr<BitmapData> picture, std::string failure) {
            deliveredOn.push_back(std::this_thread::get_id());
            EXPECT_TRUE(failure.empty()) << failure;
            ASSERT_NE(picture, nullptr);
            // Row 2 exists in every picture because each one is 3 pixels high.
            EXPECT_EQ(picture->getPixel32(0, 2), 0x80FF0000u);
            widths.push_back(picture->width());
        });
    }
    EXPECT_TRUE(deliveredOn.empty()) << "nothing is handed back inside decode";
    // ASSERT because the checks below need all eight deliveries.
    ASSERT_TRUE(turnUntil([&] { return widths.size() == COUNT; }));
    // Workers may finish in any order, so the widths are sorted before comparing.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "each picture is delivered once";
    for (const std::thread::id thread : deliveredOn) EXPECT_EQ(thread, mainThread);
}

TEST_F(AsyncImageDecodeTest, LoaderDecodingOnLoadAnnouncesPicturesAndErrors) {
    Loader loader;
    LoadOutcome outcome;
    outcome.listenTo(loader);
    loader.loadBytes(testsupport::encodePng(BitmapData(3, 2, true, 0xFF112233)), decodeOnLoad());
    MainLoop::runPending();
    ASSERT_TRUE(turnUntil([&] { return !outcome.events.empty(); }));
    EXPECT_EQ(outcome.events, std::vector<std::string>{"complete"});
    ASSERT_NE(loader.content(), nullptr);
    EXPECT_EQ(loader.content()->bitmapData()->getPixel32(2, 1), 0xFF112233u);

    outcome.events.clear();
    // Four ASCII bytes are not a known picture format, so the loader is expected to report error
    // 2124 and keep no content.
    loader.loadBytes(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}, decodeOnLoad());
    ASSERT_TRUE(turnUntil([&] { return !outcome.events.empty(); }));
    EXPECT_EQ(outcome.events, std::vector<std::string>{"ioError"});
    EXPECT_EQ(outcome.errorText, "Error #2124: Loaded file is an unknown type.");
    EXPECT_EQ(loader.content(), nullptr);

    // A picture that starts right and breaks off fails inside the image library on a worker thread;
    // what the library keeps per thread for its error text must not outlive the worker.
    std::vector<std::uint8_t> truncated = testsupport::encodePng(BitmapData(64, 64, true, 0xFF445566));
    // Halving keeps the start of the file readable, so the failure happens partway through
    // decoding rather than at the format check.
    truncated.resize(truncated.size() / 2);
    outcome.events.clear();
    loader.loadBytes(truncated, decodeOnLoad());
    ASSERT_TRUE(turnUntil([&] { return !outcome.events.empty(); }));
    EXPECT_EQ(outcome.events, std::vector<std::string>{"ioError"});
    EXPECT_EQ(loader.content(), nullptr);
}

TEST_F(AsyncImageDecodeTest, ReplacedUnloadedAndDestroyedLoadsAnnounceNothing) {
    const std::vector<std::uint8_t> png = testsupport::encodePng(BitmapData(2, 2, true, 0xFF00FF00));
    Loader loader;
    LoadOutcome outcome;
    outcome.listenTo(loader);
    // Two loads on the same loader: the second replaces the first, so only one outcome, the PNG's
    // complete, may be announced.
    loader.loadBytes(std::vector<std::uint8_t>{1, 2, 3}, decodeOnLoad());
    loader.loadBytes(png, decodeOnLoad());
    Loader unloaded;
    LoadOutcome unloadedOutcome;
    unloadedOutcome.listenTo(unloaded);
    unloaded.loadBytes(png, decodeOnLoad());
    // Unloading before the worker's result arrives means that result must be dropped when it
    // reaches the main thread.
    unloaded.unload();
    auto shortLived = std::make_unique<Loader>();
    LoadOutcome lost;
    lost.listenTo(*shortLived);
    shortLived->loadBytes(png, decodeOnLoad());
    // The loader is destroyed while its decode is still on a worker; the listener object lost
    // stays alive to show nothing reaches it.
    shortLived.reset();

    // No pending work left means all three worker results have reached the main thread and been
    // delivered or dropped.
    ASSERT_TRUE(turnUntil([] { return !MainLoop::hasPending(); })) << "every decode is handed back";
    EXPECT_EQ(outcome.events, std::vector<std::string>{"complete"}) << "only the last load is announced";
    EXPECT_TRUE(unloadedOutcome.events.empty()) << "unload drops the pending result";
    EXPECT_TRUE(lost.events.empty()) << "a destroyed loader announces nothing";
}

// A decode of bytes decoded ahead takes that picture, whether it asks while the worker is decoding
// them or once the worker is done: each picture is decoded once, never handed back inside decode()
// and, once the workers are waited for, on the very next turn, as a decode started there is. Other
// bytes are decoded for themselves.
TEST_F(AsyncImageDecodeTest, PicturesDecodedAheadAreHandedToTheDecodeOfTheSameBytesOnTheNextTurn) {
    struct Case {
        const char* name;
        // false: decode() is called while the gate holds the decode-ahead on its worker; true:
        // called after that decode finished and its turn ran.
        bool workersDoneBeforeAsking;
    };
    for (const Case& each : {Case{"asked while decoding", false}, Case{"asked once decoded", true}}) {
        SCOPED_TRACE(each.name);
        const auto ahead = std::make_shared<const std::vector<std::uint8_t>>(
            testsupport::encodePng(BitmapData(512, 512, true, 0xFF2080C0)));
        const std::vector<std::uint8_t> other = testsupport::encodePng(BitmapData(5, 4, true, 0x80FF0000));
        // Waiting first keeps decodes from earlier work out of the decodesStarted count taken
        // next.
        platform::WorkerThreads::waitForJobs();
        const std::size_t decodesBefore = PngDecodeGate::decodesStarted();
        std::optional<PngDecodeGate> gate;
        // The gate is made only for the case where the decode-ahead has to still be in progress
        // when decode() is called.
        if (!each.workersDoneBeforeAsking) gate.emplace();
        ASSERT_TRUE(platform::ImageDecodeWorkers::decodeAhead(ahead));
        if (gate) {
            ASSERT_TRUE(gate->waitUntilHeld(1)) << "a worker starts decoding ahead at once";
        } else {
            // Here the decode-ahead finishes and its turn runs before anyone asks for the same
            // bytes.
            platform::WorkerThreads::waitForJobs();
            MainLoop::runPending();
        }
        std::vector<std::shared_ptr<BitmapData>> delivered;
        const auto keep = [&](std::shared_ptr<BitmapData> picture, const std::string& failure) {
            EXPECT_TRUE(failure.empty()) << failure;
            delivered.push_back(std::move(picture));
        };
        platform::ImageDecodeWorkers::decode(other, keep);
        // Passed by value, so only equal bytes, not the same shared pointer, link this request to
        // the decode-ahead.
        platform::ImageDecodeWorkers::decode(*ahead, keep);
        EXPECT_TRUE(delivered.empty()) << "nothing is handed back inside decode";
        if (gate) gate->open();
        platform::WorkerThreads::waitForJobs();
        MainLoop::runPending();
        // Two decodes: one for the ahead bytes and one for other. A third would mean the ahead
        // bytes were decoded again for decode().
        EXPECT_EQ(PngDecodeGate::decodesStarted() - decodesBefore, 2u) << "each picture is decoded once";
        ASSERT_EQ(delivered.size(), 2u);
        // Sorting by width puts other (5 wide) first and the 512-wide picture second, whatever the
        // delivery order.
        std::sort(delivered.begin(), delivered.end(), [](const auto& a, const auto& b) { return a->width() < b->width(); });
        ASSERT_NE(delivered[0], nullptr);
        // (4, 3) is the last pixel of the 5 by 4 picture.
        EXPECT_EQ(delivered[0]->getPixel32(4, 3), 0x80FF0000u);
        ASSERT_NE(delivered[1], nullptr);
        EXPECT_EQ(delivered[1]->width(), 512);
        EXPECT_EQ(delivered[1]->getPixel32(511, 511), 0xFF2080C0u);
    }
}

}  // namespace
