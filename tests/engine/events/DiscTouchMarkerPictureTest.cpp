/*
 * Checks the disc picture used for touch markers. Its texture is sized in points but drawn in
 * pixels at the engine's content scale factor. Its image is centred on its pivot and ignores
 * touches. Disposing the picture releases the texture's base. A second test expects the engine's
 * simulated-multitouch marker, the stage's topmost child, to show one shared texture for both
 * fingers.
 */
#include "engine/events/DiscTouchMarkerPicture.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchMarker.h"
#include "engine/textures/Texture.h"
#include "platform/gpu/RecordingContext3D.h"
#include "support/TestEngine.h"

namespace {

using vovuvuzo::DiscTouchMarkerPicture;
using vovuvuzo::Image;

// Reads a packed 32-bit pixel from mip level 0 of the texture's base, as stored by the recording
// context.
std::uint32_t texel(const vovuvuzo::Texture& texture, int x, int y) {
    return platform::RecordingContext3D::textureLevel(*texture.base(), 0)->pixel(x, y);
}

TEST(DiscTouchMarkerPictureTest, DrawsTheDiscAtTheContentScaleFactor) {
    testsupport::TestEngine engine;
    // The assertions below expect a content scale factor of 2 at this stage width.
    engine.engine().stage()->setStageWidth(200);
    DiscTouchMarkerPicture picture;
    const auto& texture = *picture.texture();
    EXPECT_DOUBLE_EQ(texture.width(), 32);
    EXPECT_DOUBLE_EQ(texture.nativeWidth(), 64) << "32 points at a content scale factor of 2";
    EXPECT_EQ(texel(texture, 32, 32), 0x66666666u) << "white at alpha 0.4, premultiplied, in the middle";
    EXPECT_EQ(texel(texture, 32, 8), 0xFFFFFFFFu) << "the white rim, 24 pixels above the middle";
    // The top byte is alpha: 0.3 × 255 = 76.5, and a tolerance of 1 covers the rounding.
    EXPECT_NEAR(static_cast<int>(texel(texture, 32, 5) >> 24), 77, 1) << "the dark outer ring at alpha 0.3";
    EXPECT_EQ(texel(texture, 0, 0), 0u) << "transparent outside";

    const auto image = std::dynamic_pointer_cast<Image>(picture.createImage());
    ASSERT_NE(image, nullptr);
    // Half the 32-point width, so the disc is centred on the touch point.
    EXPECT_DOUBLE_EQ(image->pivotX(), 16);
    EXPECT_DOUBLE_EQ(image->pivotY(), 16);
    EXPECT_FALSE(image->touchable());
    picture.dispose();
    // After dispose the texture object stays readable through the held reference, but its base is
    // gone.
    EXPECT_EQ(texture.base(), nullptr);
}

TEST(DiscTouchMarkerPictureTest, TheEnginesTouchMarkerShowsTheDisc) {
    testsupport::TestEngine engine;
    engine.engine().setSimulateMultitouch(true);
    const auto& stage = *engine.engine().stage();
    // The marker is expected to be the stage's last, and therefore topmost, child.
    const auto marker = std::dynamic_pointer_cast<vovuvuzo::TouchMarker>(stage.getChildAt(stage.numChildren() - 1));
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->numChildren(), 2);
    const auto real = std::dynamic_pointer_cast<Image>(marker->getChildAt(0));
    const auto mock = std::dynamic_pointer_cast<Image>(marker->getChildAt(1));
    ASSERT_NE(real, nullptr);
    ASSERT_NE(mock, nullptr);
    EXPECT_EQ(real->texture(), mock->texture()) << "both fingers show one texture";
}

}  // namespace
