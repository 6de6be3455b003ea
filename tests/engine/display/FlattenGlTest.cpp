/*
 * Checks on a headless GL device that flattening a sprite tree into quad batches keeps every pixel
 * of a frame while cutting its draw calls. The test draws and reads back one frame unflattened,
 * flattens the top sprite, draws again and compares both the draw counts and the read-back pixels.
 * It then loses the GL context and checks that the flattened tree still draws the same frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/render/GlSceneSupport.h"
#include "engine/textures/Texture.h"
#include "platform/media/BitmapData.h"

namespace {

using glscene::GlScene;
using vovuvuzo::Sprite;

// Compares every pixel of the GlScene::SIZE square within a tolerance of 2. An ASSERT failure
// returns only from this helper, so it reports the first differing pixel and the calling test goes
// on.
void expectSamePixels(const platform::BitmapData& actual, const platform::BitmapData& expected) {
    for (int y = 0; y < GlScene::SIZE; ++y) {
        for (int x = 0; x < GlScene::SIZE; ++x) {
            ASSERT_TRUE(glscene::near(glscene::at(actual, x, y), glscene::at(expected, x, y), 2))
                << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(FlattenGl, AFlattenedSpriteDrawsTheSamePixelsWithFewerDrawCalls) {
    ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device";
    GlScene scene;
    // A 16 x 16 opaque red picture whose top left 8 x 8 is blue.
    auto picture = std::make_shared<platform::BitmapData>(16, 16, true, 0xFFFF0000);
    picture->fillRect({0, 0, 8, 8}, 0xFF0000FF);
    const auto texture = vovuvuzo::Texture::fromBitmapData(picture, false);

    const auto flattened = std::make_shared<Sprite>();
    const auto group = std::make_shared<Sprite>();
    group->setX(40);
    group->setY(8);
    group->setRotation(0.3);
    group->setAlpha(0.5);
    // Children that do not overlap, so that merging batches out of child order changes no pixel.
    for (int i = 0; i < 4; ++i) {
        // Even i gives an Image of the picture and odd i a 12 x 12 green Quad. Children 0 and 1 go
        // straight into the flattened sprite, 2 and 3 into the rotated, half-transparent group.
        // They sit at y = 2, 18, 34 and 50.
        std::shared_ptr<vovuvuzo::Quad> child = i % 2 == 0 ? std::make_shared<vovuvuzo::Image>(texture)
                                                           : std::make_shared<vovuvuzo::Quad>(12, 12, 0x00FF00);
        child->setX(2 + i * 4);
        child->setY(2 + i * 16);
        (i < 2 ? flattened->addChild(child) : group->addChild(child));
    }
    flattened->addChild(group);
    flattened->setX(3);
    scene.root().addChild(flattened);

    const int unflattenedDraws = scene.drawFrame();
    const platform::BitmapData expected = scene.readBack();
    // The first frame after flattening is drawn and thrown away, so the counted draws come from
    // the frame after it.
    flattened->flatten(true);
    scene.drawFrame();
    const int flattenedDraws = scene.drawFrame();
    const platform::BitmapData actual = scene.readBack();

    EXPECT_EQ(unflattenedDraws, 4) << "image | quad | image | quad, each a change of state";
    EXPECT_EQ(flattenedDraws, 3) << "one draw per batch once batches of equal state are merged: the quads share "
                                    "one, the half-transparent (tinted) image needs its own";
    expectSamePixels(actual, expected);
    // The first image starts at x 2 + 3 (the flattened sprite's x) and y 2, so its blue quarter
    // covers x 5..12 and y 2..9, and (6, 6) falls inside it.
    EXPECT_TRUE(glscene::near(glscene::at(actual, 6, 6), 0xFF0000FF)) << "the image is drawn where it was";

    // The flattened tree is not flattened again after the loss, yet it must still draw in three
    // calls and give the unflattened pixels.
    scene.engine.loseContext();
    EXPECT_EQ(scene.drawFrame(), 3);
    SCOPED_TRACE("after the context was lost, without compiling again");
    expectSamePixels(scene.readBack(), expected);
}

}  // namespace
