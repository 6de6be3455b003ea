/*
 * Tests that the asset manager reloads textures from their files after the GPU context is lost.
 * Pictures of four coloured quadrants are written to a temp folder, loaded through the queue and
 * shown as images side by side on the stage. The back buffer is then read before and after a
 * simulated loss. One test expects every pixel to match after the reload; the other deletes the
 * source file first and expects a logged failure and a transparent texture. SetUp requires a
 * headless GL device, and all waiting runs the main loop until a condition holds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "support/GlTestDevice.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"

namespace {

// Side of each test picture in pixels. The back buffer is four pictures wide and one high, 64 by
// 16.
constexpr int SIZE = 16;

using testsupport::glProvider;

class AssetManagerRestoreGlTest : public ::testing::Test {
protected:
    // An ASSERT failure in SetUp skips the test body when no GL device exists.
    void SetUp() override { ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device"; }

    // Loads the folder's pictures and shows each texture as an image side by side.
    void loadAndShow(const std::vector<std::string>& names) {
        // Each file gets the quadrant picture, so a texture's top-left is red and its bottom-left
        // is blue.
        for (const std::string& name : names) folder.write(name + ".png", assettest::png(SIZE, SIZE));
        manager->enqueue(platform::File(folder.native()));
        assettest::ProgressLog progress;
        manager->loadQueue(progress.callback(*manager));
        // The load counts as done when the progress callback's last ratio is 1.0.
        ASSERT_TRUE(assettest::runUntil([&] { return progress.finished(); }));
        double x = 0;
        for (const std::string& name : names) {
            // Each image moves SIZE to the right, so picture i covers x from i*SIZE to (i+1)*SIZE
            // - 1.
            auto image = std::make_shared<vovuvuzo::Image>(manager->getTexture(name));
            image->setX(x);
            x += SIZE;
            engine.engine().stage()->addChild(image);
        }
    }

    // Renders the stage once into the back buffer and copies it into a new bitmap. The
    // orthographic projection covers exactly the 64 by 16 buffer, depth test and culling are off,
    // and the clear is opaque black.
    platform::BitmapData drawFrame() {
        platform::Context3D& context = engine.context();
        vovuvuzo::RenderSupport support;
        support.nextFrame();
        support.setOrthographicProjection(0, 0, 4 * SIZE, SIZE);
        context.setRenderToBackBuffer();
        context.setDepthTest(false, "always");
        context.setCulling("none");
        support.clear(0x000000, 1.0);
        engine.engine().stage()->render(support, 1.0);
        // Flushes the pending quad batch so the images reach the context before drawToBitmapData
        // reads it.
        support.finishQuadBatch();
        platform::BitmapData frame(4 * SIZE, SIZE, true, 0);
        context.drawToBitmapData(frame);
        return frame;
    }

    // Loses the context and runs the main loop until the manager reports its textures restored.
    bool loseContextAndWaitForRestore() {
        // Reset so that only restore events after this loss are counted.
        restored = 0;
        engine.loseContext();
        return assettest::runUntil([&] { return restored > 0; });
    }

    testsupport::TestEngine engine{glProvider(), "baselineConstrained", 4 * SIZE, SIZE};
    assettest::TempFolder folder;
    std::shared_ptr<vovuvuzo::AssetManager> manager = std::make_shared<vovuvuzo::AssetManager>();
    int restored = 0;
    // Added to the manager only after the first frame is checked, so it counts restore events
    // alone.
    vovuvuzo::EventListener onRestored = vovuvuzo::EventListener::of([this] { ++restored; });
};

std::uint32_t pixel(const platform::BitmapData& frame, int x, int y) {
    // Row-major index: for (SIZE + 2, SIZE - 2) in the 64-wide frame this is 14 * 64 + 18 = 914.
    return frame.pixels()[static_cast<std::size_t>(y * frame.width() + x)];
}

TEST_F(AssetManagerRestoreGlTest, TexturesAreLoadedAgainFromTheirFilesAfterAContextLoss) {
    loadAndShow({"first", "second"});
    const platform::BitmapData before = drawFrame();
    ASSERT_EQ(pixel(before, 2, 2), 0xFFFF0000u) << "the top-left quadrant is red";
    // x = 18 is column 2 of the second picture and y = 14 is in its bottom half, the blue
    // quadrant.
    ASSERT_EQ(pixel(before, SIZE + 2, SIZE - 2), 0xFF0000FFu) << "the second picture's bottom left is blue";
    manager->addEventListener(vovuvuzo::Event::TEXTURES_RESTORED, onRestored);

    ASSERT_TRUE(loseContextAndWaitForRestore()) << "no \"texturesRestored\"";
    // Runs 30 ms more, so a second restore event would be caught.
    assettest::runFor(std::chrono::milliseconds(30));
    EXPECT_EQ(restored, 1) << "one event once both textures are back";
    const platform::BitmapData after = drawFrame();
    // Only the first two pictures' width is compared, since nothing is drawn over the remaining
    // two.
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < 2 * SIZE; ++x) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            ASSERT_EQ(pixel(after, x, y), pixel(before, x, y)) << "the same pixels on the new context";
        }
    }
}

TEST_F(AssetManagerRestoreGlTest, AFailedReloadIsLoggedAndLeavesTheTextureCleared) {
    loadAndShow({"gone"});
    ASSERT_EQ(pixel(drawFrame(), 2, 2), 0xFFFF0000u);
    manager->addEventListener(vovuvuzo::Event::TEXTURES_RESTORED, onRestored);
    // The file goes after loading, so the original load succeeds and only the reload fails.
    std::filesystem::remove(folder.path() / "gone.png");
    testsupport::TraceCapture traces;

    ASSERT_TRUE(loseContextAndWaitForRestore()) << "a failed restore still ends";
    bool logged = false;
    for (const std::string& line : traces.lines()) {
        logged = logged || line.starts_with("[AssetManager] Texture restoration failed: ");
    }
    EXPECT_TRUE(logged);
    // The transparent texture lets the opaque black clear show through.
    EXPECT_EQ(pixel(drawFrame(), 2, 2), 0xFF000000u) << "the texture is transparent: the black clear shows";
}

}  // namespace
