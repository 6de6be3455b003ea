/*
 * Draws images and quads on a 64 x 64 stage through a real GL context, then checks the read-back
 * pixels and the number of draw calls. The checks cover colour interpolation, premultiplied
 * blending, texture frames, rotation and sampling, batching by texture and by quad limit, and
 * redrawing after a lost context. The fixture's drawFrame renders the whole stage with the test's
 * own render support and returns that support's draw count. readBack then copies the back buffer
 * into a bitmap that at() samples, so readBack must follow a drawFrame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "support/GlTestDevice.h"
#include "support/PictureFiles.h"
#include "support/TestEngine.h"
#include "support/PixelAssertions.h"

namespace {

using platform::BitmapData;
using platform::Rectangle;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::Texture;

constexpr int SIZE = 64;

using testsupport::glProvider;

using testsupport::near;

// Fills a bitmap from row-major pixels: index i lands at x = i % width, y = i / width. For width 2
// the order is therefore top left, top right, bottom left, bottom right. straightArgb must hold at
// least width * height values.
std::shared_ptr<BitmapData> pixels(int width, int height, const std::vector<std::uint32_t>& straightArgb) {
    auto bitmap = std::make_shared<BitmapData>(width, height, true, 0);
    for (int i = 0; i < width * height; ++i) bitmap->setPixel32(i % width, i / width, straightArgb[static_cast<std::size_t>(i)]);
    return bitmap;
}

// A 64 x 64 stage on a GL context, drawn by a render support of the test's own so that each frame's
// draw calls can be counted; frames are read back before anything is presented.
class ImageGlTest : public ::testing::Test {
protected:
    // Every test stops here when no headless GL device can be made.
    void SetUp() override { ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device"; }

    // The background is a 24-bit RGB colour, cleared at alpha 1.0. finishQuadBatch flushes the
    // batch still open after the stage has rendered, so its draw is part of the returned count.
    int drawFrame(std::uint32_t background = 0x000000) {
        platform::Context3D& context = engine.context();
        support.nextFrame();
        support.setOrthographicProjection(0, 0, SIZE, SIZE);
        context.setRenderToBackBuffer();
        context.setDepthTest(false, "always");
        context.setCulling("none");
        support.clear(background, 1.0);
        stage->render(support, 1.0);
        support.finishQuadBatch();
        return support.drawCount();
    }

    BitmapData readBack() {
        BitmapData frame(SIZE, SIZE, true, 0);
        engine.context().drawToBitmapData(frame);
        return frame;
    }

    // Reads the raw 32-bit pixel in row-major order; x and y must lie inside the frame.
    static std::uint32_t at(const BitmapData& frame, int x, int y) {
        return frame.pixels()[static_cast<std::size_t>(y * frame.width() + x)];
    }

    // Returns the same pointer with its own type, so a test can keep setting properties on what it
    // added.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object) {
        stage->addChild(object);
        return object;
    }

    // Members are built in declaration order, so engine must come before stage, which is taken
    // from it.
    testsupport::TestEngine engine{glProvider(), "baselineConstrained", SIZE, SIZE};
    vovuvuzo::RenderSupport support;
    std::shared_ptr<vovuvuzo::Stage> stage = engine.engine().stage();
};

TEST_F(ImageGlTest, QuadsInterpolateTheirVertexColoursAndBlendPremultiplied) {
    // A 64 x 32 quad on the top half. The asserts below show vertex 0 at top left, 1 at top right,
    // 2 at bottom left and 3 at bottom right.
    const auto quad = add(std::make_shared<Quad>(SIZE, SIZE / 2));
    quad->setVertexColor(0, 0xFF0000);
    quad->setVertexColor(1, 0x00FF00);
    quad->setVertexColor(2, 0x0000FF);
    quad->setVertexColor(3, 0xFFFFFF);
    const auto veil = add(std::make_shared<Quad>(SIZE, SIZE / 2, 0xFF0000));
    veil->setY(SIZE / 2);
    veil->setAlpha(0.5);
    EXPECT_EQ(drawFrame(), 1) << "coloured quads share a batch";
    const BitmapData frame = readBack();
    EXPECT_TRUE(near(at(frame, 0, 0), 0xFFFF0000, 8)) << "top left is red";
    EXPECT_TRUE(near(at(frame, SIZE - 1, 0), 0xFF00FF00, 8)) << "top right is green";
    EXPECT_TRUE(near(at(frame, 0, SIZE / 2 - 1), 0xFF0000FF, 8)) << "bottom left is blue";
    // (32, 16) lies on the diagonal from the green top right to the blue bottom left, so each of
    // them gives half: 0x80 green and 0x80 blue.
    EXPECT_TRUE(near(at(frame, SIZE / 2, SIZE / 4), 0xFF008080, 8)) << "the shared diagonal mixes green and blue";
    // Half-transparent red over the black background gives 0x80 red.
    EXPECT_TRUE(near(at(frame, 10, SIZE - 10), 0xFF800000, 2)) << "half-transparent red over black";
}

TEST_F(ImageGlTest, PngWithTransparencyIsDrawnPremultiplied) {
    // Round-trips the 2 x 2 picture through a PNG encode and decode; its top left pixel is
    // half-transparent red.
    const auto picture = platform::ImageDecoder::decode(
        testsupport::encodePng(*pixels(2, 2, {0x80FF0000, 0xFF00FF00, 0x00000000, 0xFF0000FF})));
    const auto image = add(std::make_shared<Image>(Texture::fromBitmapData(picture, false)));
    image->setSmoothing("none");
    image->setScaleX(SIZE / 2);
    image->setScaleY(SIZE / 2);
    drawFrame(0xFFFFFF);
    const BitmapData frame = readBack();
    // Premultiplied, 0x80 red over white keeps red at 255 and leaves about half of white's green
    // and blue: 0xFF7F7F. Each texel covers a 32 x 32 block, and (16, 16) is the middle of the top
    // left one.
    EXPECT_TRUE(near(at(frame, 16, 16), 0xFFFF7F7F)) << "half red over white";
    EXPECT_TRUE(near(at(frame, 48, 16), 0xFF00FF00));
    EXPECT_TRUE(near(at(frame, 16, 48), 0xFFFFFFFF)) << "transparent pixels leave the background";
    EXPECT_TRUE(near(at(frame, 48, 48), 0xFF0000FF));
}

TEST_F(ImageGlTest, SubTextureWithFrameAndRotation) {
    const auto atlas = Texture::fromBitmapData(pixels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}), false);
    // A 4 x 4 frame around the 2 x 2 atlas, starting at -1, leaves a margin of one texel on every
    // side. At scale 8 the content covers 8..24 on screen and the margin 0..8 and 24..32.
    const Rectangle frame(-1, -1, 4, 4);
    const auto image = add(std::make_shared<Image>(Texture::fromTexture(atlas, nullptr, &frame, true)));
    image->setSmoothing("none");
    image->setScaleX(8);
    image->setScaleY(8);
    drawFrame();
    const BitmapData result = readBack();
    EXPECT_TRUE(near(at(result, 10, 10), 0xFF00FF00)) << "turned a quarter: the top right comes to the top left";
    EXPECT_TRUE(near(at(result, 21, 10), 0xFFFFFFFF));
    EXPECT_TRUE(near(at(result, 10, 21), 0xFFFF0000));
    EXPECT_TRUE(near(at(result, 21, 21), 0xFF0000FF));
    EXPECT_TRUE(near(at(result, 4, 4), 0xFF000000)) << "the frame's margin stays empty";
    EXPECT_TRUE(near(at(result, 27, 27), 0xFF000000));
}

TEST_F(ImageGlTest, RepeatWrapsAndSmoothingFilters) {
    const auto stripes = pixels(2, 1, {0xFF000000, 0xFFFFFFFF});
    // The trailing true turns on repeat wrapping for this texture only. Moving the right-hand
    // vertices (1 and 3) to u = 2 makes the two-texel stripe appear twice. Across 64 pixels that
    // gives four 16-pixel columns: black, white, black, white, sampled at 4, 20, 36 and 52.
    const auto repeated = add(std::make_shared<Image>(Texture::fromBitmapData(stripes, false, false, 1, "bgra", true)));
    repeated->setTexCoordsTo(1, 2, 0);
    repeated->setTexCoordsTo(3, 2, 1);
    repeated->setSmoothing("none");
    repeated->setScaleX(SIZE / 2);
    repeated->setScaleY(8);
    const auto smooth = add(std::make_shared<Image>(Texture::fromBitmapData(stripes, false)));
    smooth->setScaleX(SIZE / 2);
    smooth->setScaleY(8);
    smooth->setY(16);
    const auto sharp = add(std::make_shared<Image>(Texture::fromBitmapData(stripes, false)));
    sharp->setSmoothing("none");
    sharp->setScaleX(SIZE / 2);
    sharp->setScaleY(8);
    sharp->setY(32);
    drawFrame();
    const BitmapData frame = readBack();
    for (const auto& [x, white] : std::vector<std::pair<int, bool>>{{4, false}, {20, true}, {36, false}, {52, true}}) {
        EXPECT_TRUE(near(at(frame, x, 4), white ? 0xFFFFFFFF : 0xFF000000)) << "repeat, column " << x;
    }
    // With nearest sampling each of the two texels covers 32 pixels, so the edge lies exactly
    // between x 31 and 32.
    EXPECT_TRUE(near(at(frame, 31, 36), 0xFF000000)) << "nearest sampling keeps the edge hard";
    EXPECT_TRUE(near(at(frame, 32, 36), 0xFFFFFFFF));
    // Only the blue channel is checked. Bilinear sampling at the edge between black and white
    // should give a value near 128.
    const std::uint32_t middle = at(frame, 32, 20) & 0xFF;
    EXPECT_GT(middle, 100u) << "bilinear sampling blends across the edge";
    EXPECT_LT(middle, 160u) << "bilinear sampling blends across the edge";
}

// The spread (largest minus smallest red value) of a 5 x 5 area.
int spread(const BitmapData& frame, int left, int top) {
    int lowest = 255;
    int highest = 0;
    for (int y = top; y < top + 5; ++y) {
        for (int x = left; x < left + 5; ++x) {
            const int red = static_cast<int>((frame.pixels()[static_cast<std::size_t>(y * frame.width() + x)] >> 16) & 0xFF);
            lowest = std::min(lowest, red);
            highest = std::max(highest, red);
        }
    }
    return highest - lowest;
}

TEST_F(ImageGlTest, MipmapsAverageAMinifiedTexture) {
    std::vector<std::uint32_t> checks(64 * 64);
    // A one-pixel checkerboard: a texel is white when x + y is odd.
    for (int i = 0; i < 64 * 64; ++i) checks[static_cast<std::size_t>(i)] = (i % 64 + i / 64) % 2 ? 0xFFFFFFFF : 0xFF000000;
    const auto board = pixels(64, 64, checks);
    const auto mipmapped = add(std::make_shared<Image>(Texture::fromBitmapData(board, true)));
    mipmapped->setSmoothing("trilinear");
    // At scale 5 / 64 the 64-texel board shrinks to 5 pixels, so each screen pixel covers about 13
    // texels. Only the mipmapped image can average them to grey.
    mipmapped->setScaleX(5.0 / 64);
    mipmapped->setScaleY(5.0 / 64);
    const auto plain = add(std::make_shared<Image>(Texture::fromBitmapData(board, false)));
    plain->setScaleX(5.0 / 64);
    plain->setScaleY(5.0 / 64);
    plain->setX(32);
    drawFrame();
    const BitmapData frame = readBack();
    EXPECT_LT(spread(frame, 0, 0), 24) << "with mipmaps the board shrinks to an even grey";
    EXPECT_TRUE(near(at(frame, 2, 2), 0xFF808080, 24));
    EXPECT_GT(spread(frame, 32, 0), 60) << "without mipmaps the samples hit single squares";
}

TEST_F(ImageGlTest, ImagesOfOneTextureAreOneDrawCall) {
    const auto atlas = Texture::fromBitmapData(pixels(2, 1, {0xFFFF0000, 0xFF00FF00}), false);
    const Rectangle left(0, 0, 1, 1);
    const Rectangle right(1, 0, 1, 1);
    std::vector<std::shared_ptr<Image>> images;
    for (int i = 0; i < 8; ++i) {
        // Odd images show the green right half of the atlas, even ones the red left half. All
        // eight share one base texture, which lets them share a batch. Image 7 covers x 56..64, so
        // (60, 4) is green.
        auto image = add(std::make_shared<Image>(Texture::fromTexture(atlas, i % 2 ? &right : &left)));
        image->setSmoothing("none");
        image->setScaleX(8);
        image->setScaleY(8);
        image->setX(8 * i);
        images.push_back(image);
    }
    EXPECT_EQ(drawFrame(), 1) << "8 images of one texture";
    const BitmapData frame = readBack();
    EXPECT_TRUE(near(at(frame, 4, 4), 0xFFFF0000));
    EXPECT_TRUE(near(at(frame, 60, 4), 0xFF00FF00));

    // A texture with another base on the last image splits off one batch. Restoring the texture
    // but changing the blend mode splits it again.
    images.back()->setTexture(Texture::fromColor(1, 1, 0xFF0000FF, false, 1));
    EXPECT_EQ(drawFrame(), 2) << "another texture at the end";
    EXPECT_TRUE(near(at(readBack(), 60, 4), 0xFF0000FF));
    images.back()->setTexture(images.front()->texture());
    images.back()->setBlendMode("add");
    EXPECT_EQ(drawFrame(), 2) << "another blend mode at the end";
}

TEST_F(ImageGlTest, TheQuadLimitStartsANewBatch) {
    // MAX_NUM_QUADS 1 x 1 red quads fill one batch. With the extra blue quad that makes 16383 + 1
    // = 16384 quads, so the blue one must start a second batch.
    for (int i = 0; i < vovuvuzo::QuadBatch::MAX_NUM_QUADS; ++i) add(std::make_shared<Quad>(1, 1, 0xFF0000));
    const auto last = add(std::make_shared<Quad>(4, 4, 0x0000FF));
    last->setX(10);
    last->setY(10);
    EXPECT_EQ(drawFrame(), 2) << "16384 quads of one state need two batches";
    const BitmapData frame = readBack();
    EXPECT_TRUE(near(at(frame, 0, 0), 0xFFFF0000));
    EXPECT_TRUE(near(at(frame, 11, 11), 0xFF0000FF)) << "the quad past the limit is drawn";
}

TEST_F(ImageGlTest, AfterAContextLossTheSameFrameRendersTheSamePixels) {
    const auto picture = pixels(2, 2, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF});
    const auto image = add(std::make_shared<Image>(Texture::fromBitmapData(picture, true)));
    image->setScaleX(16);
    image->setScaleY(16);
    const auto colour = add(std::make_shared<Image>(Texture::fromColor(16, 16, 0xC0FFFF00, false, 1)));
    colour->setX(40);
    const auto quad = add(std::make_shared<Quad>(20, 20, 0x00FFFF));
    quad->setY(40);
    drawFrame(0x202020);
    const BitmapData before = readBack();

    engine.loseContext();
    // The engine must have a valid context again before the same stage is redrawn.
    ASSERT_TRUE(engine.engine().contextValid());
    drawFrame(0x202020);
    const BitmapData after = readBack();
    int differing = 0;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // Counts pixels that differ by more than 1.
            if (!near(at(after, x, y), at(before, x, y), 1)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ after the context was restored";
    EXPECT_TRUE(near(at(after, 4, 4), 0xFFFF0000));
    // 0xC0 alpha is about 0.75. Over 0x20 grey, red and green become 255 * 0.75 + 32 * 0.25, about
    // 0xC8, and blue 32 * 0.25, about 0x08.
    EXPECT_TRUE(near(at(after, 44, 4), 0xFFC8C808, 2)) << "three quarters yellow over dark grey";
}

}  // namespace
