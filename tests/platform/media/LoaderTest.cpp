/*
 * Tests that Loader::loadBytes decodes pictures asynchronously. The result, or an ioError, is
 * announced through contentLoaderInfo only on a later MainLoop turn. Undecodable or oversized
 * pictures fail with error 2124 and leave no content. A load that is replaced by another,
 * cancelled by unload or outlived by its loader announces nothing. LoadOutcome records the events
 * for each loader.
 */
#include "platform/media/Loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/util/ErrorEvent.h"
#include "LoadOutcome.h"
#include "support/PictureFiles.h"

namespace {

using platform::Loader;
using platform::LoaderInfo;
using platform::NativeEvent;

using mediatest::LoadOutcome;

class LoaderTest : public ::testing::Test {
protected:
    // Draining pending work before and after each test keeps one test's queued announcements from
    // reaching another.
    void SetUp() override { platform::MainLoop::runPending(); }
    void TearDown() override { platform::MainLoop::runPending(); }

    // A 3 x 2 picture filled with an opaque colour, so its straight and premultiplied values
    // agree.
    const std::vector<std::uint8_t> png = testsupport::encodePng(platform::BitmapData(3, 2, true, 0xFF112233));
};

TEST_F(LoaderTest, AnnouncesTheDecodedPictureOnALaterTurn) {
    Loader loader;
    LoadOutcome outcome;
    outcome.listenTo(loader);
    loader.loadBytes(png);
    EXPECT_TRUE(outcome.events.empty()) << "nothing is announced inside loadBytes";
    // Content stays null until the loop runs the decode's announcement.
    EXPECT_EQ(loader.content(), nullptr);

    platform::MainLoop::runPending();
    ASSERT_EQ(outcome.events, std::vector<std::string>{"complete"});
    ASSERT_NE(loader.content(), nullptr);
    ASSERT_NE(loader.content()->bitmapData(), nullptr);
    EXPECT_EQ(loader.content()->bitmapData()->width(), 3);
    // (2, 1) is the last pixel, checking that decoding reached the end of the picture.
    EXPECT_EQ(loader.content()->bitmapData()->getPixel32(2, 1), 0xFF112233u);
}

TEST_F(LoaderTest, ReportsUndecodableBytesAsIoError) {
    Loader loader;
    LoadOutcome outcome;
    outcome.listenTo(loader);
    // Five bytes of text that match no picture signature.
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    loader.loadBytes(text);
    platform::MainLoop::runPending();
    EXPECT_EQ(outcome.events, std::vector<std::string>{"ioError"});
    EXPECT_EQ(outcome.errorText, "Error #2124: Loaded file is an unknown type.");
    EXPECT_EQ(loader.content(), nullptr);
}

TEST_F(LoaderTest, RefusesPicturesWhoseHeadersDeclareMorePixelsThanABitmapHoldsAsIoError) {
    // A PNG of 20000 x 20000, JPEGs of 65500 x 65500 and GIFs of 65535 x 65535 pixels, each a
    // small file, some with stray bytes that the decoders pass over before the size, one with the
    // size in its second frame: refused from the header, before the decoder allocates what it
    // declares.
    for (const char* name : {"huge-header.png", "huge-header.jpg", "huge-header-after-stray-bytes.jpg",
                             "huge-header.gif", "huge-image-after-stray-byte.gif", "huge-later-frame.gif"}) {
        SCOPED_TRACE(name);
        Loader loader;
        LoadOutcome outcome;
        outcome.listenTo(loader);
        // Each file's header declares a size above what a bitmap holds, so it fails the same way
        // as plain undecodable bytes.
        loader.loadBytes(testsupport::craftedPicture(name));
        platform::MainLoop::runPending();
        EXPECT_EQ(outcome.events, std::vector<std::string>{"ioError"});
        EXPECT_EQ(outcome.errorText, "Error #2124: Loaded file is an unknown type.");
        EXPECT_EQ(loader.content(), nullptr) << "no bitmap is made";
    }
}

TEST_F(LoaderTest, DropsResultsOfReplacedUnloadedAndDestroyedLoads) {
    Loader loader;
    LoadOutcome outcome;
    outcome.listenTo(loader);
    // The first load would fail. Loading again before the loop runs replaces it, so no ioError is
    // reported.
    loader.loadBytes(std::vector<std::uint8_t>{1, 2, 3});
    loader.loadBytes(png);
    platform::MainLoop::runPending();
    EXPECT_EQ(outcome.events, std::vector<std::string>{"complete"}) << "only the last load is announced";

    outcome.events.clear();
    loader.loadBytes(png);
    // Unloading before the loop runs cancels the pending announcement.
    loader.unload();
    platform::MainLoop::runPending();
    EXPECT_TRUE(outcome.events.empty()) << "unload drops the pending result";
    EXPECT_EQ(loader.content(), nullptr);

    auto shortLived = std::make_unique<Loader>();
    LoadOutcome lost;
    lost.listenTo(*shortLived);
    shortLived->loadBytes(png);
    // The loader is destroyed while its result is still pending; lost outlives it, so its
    // listeners can be checked afterwards.
    shortLived.reset();
    platform::MainLoop::runPending();
    EXPECT_TRUE(lost.events.empty()) << "a destroyed loader announces nothing";
}

}  // namespace
