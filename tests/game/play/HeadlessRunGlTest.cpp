// A screenshot of a scripted headless run on headless OpenGL: the PNG the harness writes shows the
// band, the character where the probe puts it, and obstacles.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "game/headless/HeadlessScript.h"
#include "game/play/BallDM.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "game/play/PlayRunSupport.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "support/TempFolder.h"

namespace {

using Kind = game::HeadlessScript::Kind;

TEST(HeadlessRunScreenshot, Frame300ShowsTheBandTheCharacterAndObstacles) {
    const testsupport::TempFolder folder;
    const std::filesystem::path file = folder.path() / "frame300.png";
    game::HeadlessRun::Options options;
    options.headlessGL = true;
    options.immuneToScore = 1000;
    auto run = playtest::makeRun(options);
    const auto result = run->run(game::HeadlessScript()
                                     .add(200, Kind::Press, "down")
                                     .add(215, Kind::Release, "down")
                                     .add(300, Kind::Screenshot, file.string())
                                     .add(301, Kind::Stop));
    ASSERT_FALSE(result.failure) << *result.failure;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto picture = platform::ImageDecoder::decode(bytes);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 750);
    ASSERT_EQ(picture->height(), 1334);

    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture->height(); y += 16) {
        for (int x = 0; x < picture->width(); x += 16) colours.insert(picture->getPixel32(x, y));
    }
    EXPECT_GT(colours.size(), 8u) << "the frame is not blank";

    // Native pixels are stage points times 2. The character's centre shows its body, which the
    // same spot of the band without it does not.
    const game::BallDM& ball = *run->view()->character();
    const int cx = static_cast<int>(ball.x() * 2);
    const int cy = static_cast<int>(ball.siteY() * 2);
    const int emptyY = ball.siteY() > 300 ? cy - 140 : cy + 140;
    EXPECT_NE(picture->getPixel32(cx, cy), picture->getPixel32(cx, emptyY))
        << "the character at (" << ball.x() << ", " << ball.siteY() << ")";

    // An obstacle's upper block just above its gap differs from the gap itself.
    ASSERT_FALSE(run->view()->rBlockArr.empty());
    const game::BlockDM& block = *run->view()->rBlockArr.front();
    const int bx = block.siteX() * 2;
    ASSERT_GT(bx, 0);
    ASSERT_LT(bx, 750);
    EXPECT_NE(picture->getPixel32(bx, (block.siteY() - block.emptyHeightUP() - 20) * 2),
              picture->getPixel32(bx, block.siteY() * 2))
        << "the obstacle at (" << block.siteX() << ", " << block.siteY() << ")";
}

}  // namespace
