/*
 * Tests the Texture factory functions, TextureOptions and TextureSmoothing against a
 * RecordingContext3D, which records every native texture and the images uploaded to its levels.
 * Most tests start a TestEngine with a profile and make a texture through one of the factories.
 * They then check the native texture kind and size, the sub-texture used for padding, the uploaded
 * pixels and mip levels, and what engine.loseContext restores. Other tests cover failures: no
 * context, video sources, invalid assets, and factories that throw after making a native texture,
 * which is shown to be disposed.
 */
#include "engine/textures/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/NotSupportedError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/TextureOptions.h"
#include "engine/textures/TextureSmoothing.h"
#include "platform/display/Bitmap.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"
#include "support/PictureFiles.h"
#include "support/TestEngine.h"

namespace {

using platform::BitmapData;
using platform::RecordingContext3D;
using testsupport::TestEngine;
using vovuvuzo::ConcreteTexture;
using vovuvuzo::SubTexture;
using vovuvuzo::Texture;

// Returns the image uploaded to one mip level of the native texture, or null when that level was
// never uploaded; the texture must have a base.
const platform::RecordedImage* level(const Texture& texture, int index) {
    return RecordingContext3D::textureLevel(*texture.base(), index);
}

TEST(TextureFactories, EmptySizesFollowProfileAndScale) {
    struct Case {
        const char* name;
        const char* profile;
        int stageWidth;  // the viewport is 400 wide: 200 gives a content scale factor of 2
        double width, height, scale;
        bool mipMapping, repeat;
        const char* format;
        bool rectangle;
        int nativeTextureWidth, nativeTextureHeight;
        bool sub;
        double nativeWidth, nativeHeight;
    };
    // Sizes are points times the scale, and scale -1 or 0 means the content scale factor, 2 with a
    // 200-wide stage. So 100 x 50 needs 200 x 100 pixels, padded to 256 x 128 and wrapped in a
    // sub-texture; a power-of-two size needs no wrapper. Of the two profiles here, only baseline
    // makes rectangle textures, and only with mipmaps, repeat and compressed formats off. A width
    // of 100.0000000001 still gives a 100-wide rectangle, while the native width keeps the excess.
    const std::vector<Case> cases = {
        {"power of two padded", "baselineConstrained", 200, 100, 50, -1, true, false, "bgra", false, 256, 128, true, 200, 100},
        {"exact power of two", "baselineConstrained", 400, 128, 64, 2, true, false, "bgra", false, 256, 128, false, 256, 128},
        {"scale 0 is the content scale factor", "baselineConstrained", 200, 64, 64, 0, true, false, "bgra", false, 128, 128, false, 128, 128},
        {"constrained profile never uses rectangles", "baselineConstrained", 400, 100, 50, 1, false, false, "bgra", false, 128, 64, true, 100, 50},
        {"rectangle texture", "baseline", 400, 100, 50, 1, false, false, "bgra", true, 100, 50, false, 100, 50},
        {"rectangle rounds away tiny excess", "baseline", 400, 100.0000000001, 50, 1, false, false, "bgra", true, 100, 50, false, 100.0000000001, 50},
        {"mipmaps need power of two", "baseline", 400, 100, 50, 1, true, false, "bgra", false, 128, 64, true, 100, 50},
        {"repeat needs power of two", "baseline", 400, 100, 50, 1, false, true, "bgra", false, 128, 64, true, 100, 50},
        {"compressed needs power of two", "baseline", 400, 100, 50, 1, false, false, "compressed", false, 128, 64, true, 100, 50},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case makes its own engine because the profile is fixed when the engine is created.
        TestEngine engine(RecordingContext3D::provider(), each.profile);
        engine.engine().stage()->setStageWidth(each.stageWidth);
        const auto texture =
            Texture::empty(each.width, each.height, true, each.mipMapping, false, each.scale, each.format, each.repeat);
        const auto& base = *texture->base();
        EXPECT_EQ(dynamic_cast<const platform::RectangleTexture*>(&base) != nullptr, each.rectangle);
        EXPECT_EQ(base.width(), each.nativeTextureWidth);
        EXPECT_EQ(base.height(), each.nativeTextureHeight);
        EXPECT_EQ(dynamic_cast<const SubTexture*>(texture.get()) != nullptr, each.sub);
        EXPECT_NEAR(texture->nativeWidth(), each.nativeWidth, 1e-9);
        EXPECT_NEAR(texture->nativeHeight(), each.nativeHeight, 1e-9);
        EXPECT_EQ(texture->mipMapping(), each.mipMapping);
        EXPECT_EQ(texture->repeat(), each.repeat);
    }
}

TEST(TextureFactories, PaddedTextureIsASubTextureOwningItsRoot) {
    TestEngine engine;
    engine.engine().stage()->setStageWidth(200);
    // The default scale gives the content scale factor 2, so 100 x 50 points need 200 x 100 pixels
    // in a 256 x 128 root.
    const auto texture = Texture::empty(100, 50);
    const auto* sub = dynamic_cast<const SubTexture*>(texture.get());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->region(), platform::Rectangle(0, 0, 100, 50));
    EXPECT_TRUE(sub->ownsParent());
    EXPECT_DOUBLE_EQ(texture->width(), 100);
    EXPECT_DOUBLE_EQ(texture->root()->width(), 128) << "the root is 256 pixels at scale 2";
    texture->dispose();
    EXPECT_EQ(texture->base(), nullptr) << "disposing the sub-texture releases its root";
}

TEST(TextureFactories, MaxSizeFollowsTheProfile) {
    EXPECT_EQ(Texture::maxSize(), 2048) << "without an engine";
    for (const auto& [profile, size] : std::vector<std::pair<std::string, int>>{
             {"baseline", 2048}, {"baselineConstrained", 2048}, {"baselineExtended", 4096}, {"standard", 4096}}) {
        TestEngine engine(RecordingContext3D::provider(), profile);
        EXPECT_EQ(Texture::maxSize(), size) << profile;
    }
}

TEST(TextureFactories, WithoutAContextFactoriesRaiseMissingContextError) {
    // No TestEngine exists in this test, so every factory finds no context.
    EXPECT_THROW(Texture::empty(10, 10), vovuvuzo::MissingContextError);
    EXPECT_THROW(Texture::fromBitmapData(std::make_shared<BitmapData>(2, 2)), vovuvuzo::MissingContextError);
    EXPECT_THROW(Texture::fromAtfData(std::make_shared<platform::Bytes>(platform::Bytes{'A', 'T', 'F', 0, 0, 0, 3, 2, 2, 1})),
                 vovuvuzo::MissingContextError);
}

TEST(TextureFactories, FromColorClearsToThePremultipliedColour) {
    TestEngine engine;
    // The colour is ARGB: alpha 128 premultiplies red 255 to 255 * 128/255 = 128, which is 0x80.
    const auto texture = Texture::fromColor(4, 4, 0x80FF0000, false, 1);
    EXPECT_TRUE(texture->premultipliedAlpha());
    EXPECT_FALSE(texture->mipMapping());
    EXPECT_EQ(level(*texture, 0)->pixel(3, 3), 0x80800000u) << "red at alpha 128/255, premultiplied";
}

TEST(TextureFactories, FromBitmapDataUploadsPaddedPixelsAndGeneratesMipmaps) {
    TestEngine engine;
    auto bitmap = std::make_shared<BitmapData>(100, 60, true, 0xFFFF0000);
    // At scale 1 the 100 x 60 bitmap is padded into a 128 x 64 root.
    const auto texture = Texture::fromBitmapData(bitmap, true, false, 1);
    EXPECT_DOUBLE_EQ(texture->width(), 100);
    EXPECT_DOUBLE_EQ(texture->root()->nativeWidth(), 128);
    const auto* level0 = level(*texture, 0);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(level0->pixel(99, 59), 0xFFFF0000u);
    EXPECT_EQ(level0->pixel(100, 0), 0u) << "the padding is transparent";
    EXPECT_EQ(level0->pixel(0, 60), 0u);
    // Each level halves the one before with a floor of 1, going from 128 x 64 down to 1 x 1 in
    // seven steps, so no level 8 exists.
    const int sizes[][2] = {{64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (int index = 1; index <= 7; ++index) {
        SCOPED_TRACE(testing::Message() << "level " << index);
        const auto* mip = level(*texture, index);
        ASSERT_NE(mip, nullptr);
        EXPECT_EQ(mip->width, sizes[index - 1][0]);
        EXPECT_EQ(mip->height, sizes[index - 1][1]);
    }
    const auto* level1 = level(*texture, 1);
    EXPECT_EQ(level1->pixel(10, 10), 0xFFFF0000u) << "inside the picture";
    // At level 1 the picture covers 50 x 30, so x = 60 falls in the padding.
    EXPECT_EQ(level1->pixel(60, 10), 0u) << "the padding stays transparent";
    EXPECT_EQ(level(*texture, 8), nullptr);

    const auto tiny = Texture::fromBitmapData(std::make_shared<BitmapData>(1, 4), true, false, 1);
    EXPECT_NE(level(*tiny, 0), nullptr);
    EXPECT_EQ(level(*tiny, 1), nullptr) << "a bitmap 1 pixel wide uploads level 0 only";
}

TEST(TextureFactories, FromDataChoosesTheFactoryAndItsDefaults) {
    TestEngine engine;
    auto bitmap = std::make_shared<platform::Bitmap>(std::make_shared<BitmapData>(4, 4));
    // fromData accepts a Bitmap here and its BitmapData below, each making a texture.
    const auto fromData = Texture::fromData(bitmap);
    EXPECT_FALSE(fromData->mipMapping()) << "fromData without options makes no mipmaps";
    EXPECT_DOUBLE_EQ(fromData->scale(), 1.0);
    EXPECT_TRUE(Texture::fromBitmap(*bitmap)->mipMapping()) << "fromBitmap's default makes mipmaps";

    // The options give scale 2 and mipmaps, so the 4-pixel bitmap is 2 points wide.
    vovuvuzo::TextureOptions options(2.0, true);
    const auto scaled = Texture::fromData(bitmap->bitmapData(), &options);
    EXPECT_DOUBLE_EQ(scaled->width(), 2.0);
    EXPECT_TRUE(scaled->mipMapping());
}

TEST(TextureFactories, EmbeddedAssetsAreInstantiatedAgainOnRestore) {
    vovuvuzo::Vovuvuzo::setHandleLostContext(true);
    TestEngine engine;
    BitmapData picture(8, 4, true, 0);
    picture.setPixel32(7, 3, 0xFF00FF00);
    const std::vector<std::uint8_t> png = testsupport::encodePng(picture);
    int instances = 0;
    // The factory counts the instances it makes; each call builds a new picture asset from the
    // same PNG bytes.
    const vovuvuzo::EmbeddedAsset compiledIn("assets::LaunchPicture", [&png, &instances] {
        ++instances;
        return vovuvuzo::EmbeddedAsset::picture("assets::LaunchPicture", png).instantiate();
    });
    // Scale 2 turns the 8-pixel-wide picture into 4 points.
    const auto texture = Texture::fromEmbeddedAsset(compiledIn, false, false, 2);
    EXPECT_EQ(instances, 1);
    EXPECT_DOUBLE_EQ(texture->width(), 4.0) << "pixels divided by the scale";
    EXPECT_EQ(level(*texture, 0)->pixel(7, 3), 0xFF00FF00u);

    engine.loseContext();
    EXPECT_EQ(instances, 2) << "the restore makes a new instance";
    EXPECT_EQ(level(*texture, 0)->pixel(7, 3), 0xFF00FF00u);

    // The instance of this asset is not a picture, so the factory refuses it and names its type in
    // the message.
    const vovuvuzo::EmbeddedAsset sound("flash.media::Sound", [] {
        return vovuvuzo::EmbeddedAsset::Instance(vovuvuzo::EmbeddedAsset::OtherInstance{"flash.media::Sound"});
    });
    try {
        Texture::fromEmbeddedAsset(sound);
        ADD_FAILURE() << "a sound made a texture";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Invalid asset type: flash.media::Sound");
    }
}

TEST(TextureFactories, VideoTexturesAreNotSupported) {
    TestEngine engine;
    // The unary plus turns each lambda into a plain function pointer, so both fit one initializer
    // list.
    for (const auto& make : {+[] { Texture::fromNetStream(platform::Value()); }, +[] { Texture::fromCamera(platform::Value()); }}) {
        try {
            make();
            ADD_FAILURE() << "made a video texture";
        } catch (const vovuvuzo::NotSupportedError& error) {
            EXPECT_STREQ(error.what(), "Video Textures are not supported on this platform");
        }
    }
}

// A 4 x 4 DXT1 texture of one level in an ATF buffer with the short header.
platform::Bytes dxt1Atf(std::uint8_t formatCode = 3) {
    // Format code 3 with width and height exponents 2 gives a 4 x 4 texture with one level. The
    // bytes 0, 0, 8 precede the eight data bytes, and those eight are what the restore test later
    // finds uploaded.
    platform::Bytes bytes = {'A', 'T', 'F', 0, 0, 0, formatCode, 2, 2, 1, 0, 0, 8};
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(0x10 + i));
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
    return bytes;
}

TEST(TextureFactories, AtfTexturesUploadAndAnnounceReadinessOnce) {
    vovuvuzo::Vovuvuzo::setHandleLostContext(true);
    TestEngine engine;
    std::vector<std::shared_ptr<Texture>> ready;
    const auto data = std::make_shared<platform::Bytes>(dxt1Atf());
    // The callback receives the finished texture, which must be the same object the factory
    // returned.
    const auto texture = Texture::fromAtfData(data, 1, true, [&ready](const std::shared_ptr<Texture>& done) {
        ready.push_back(done);
    });
    EXPECT_NE(dynamic_cast<ConcreteTexture*>(texture.get()), nullptr) << "ATF textures are never sub-textures";
    EXPECT_EQ(texture->format(), "compressed");
    EXPECT_FALSE(texture->mipMapping()) << "a single texture has no mipmaps";
    EXPECT_FALSE(texture->premultipliedAlpha());
    EXPECT_TRUE(ready.empty()) << "readiness comes on a later turn";
    // The main loop is drained twice before exactly one announcement is expected.
    platform::MainLoop::runPending();
    platform::MainLoop::runPending();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready.front(), texture);

    // After the loss the stored ATF bytes are uploaded again, and the readiness callback is not
    // run a second time.
    engine.loseContext();
    const auto* restored = level(*texture, 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->compressed.size(), 8u) << "the restore uploads the same bytes again";
    EXPECT_EQ(ready.size(), 1u);
}

// Keeps every native texture it makes, so a test can see whether a factory released it.
class TrackingContext : public RecordingContext3D {
public:
    using RecordingContext3D::RecordingContext3D;
    std::vector<std::shared_ptr<platform::TextureBase>> made;

protected:
    // Calls the recording implementation and keeps the result, so disposal can be checked after a
    // factory throws.
    std::shared_ptr<platform::Texture> makeTexture(int width, int height, platform::TextureFormat format,
                                                   bool renderTarget) override {
        auto texture = RecordingContext3D::makeTexture(width, height, format, renderTarget);
        made.push_back(texture);
        return texture;
    }
};

TEST(TextureFactories, AFactoryThatFailsReleasesTheNativeTexture) {
    std::shared_ptr<TrackingContext> context;
    // The provider hands the engine a TrackingContext and keeps a pointer to it for the checks
    // below.
    TestEngine engine([&context](const std::string&, const std::string& profile) {
        context = std::make_shared<TrackingContext>(profile);
        return context;
    });
    auto disposedBitmap = std::make_shared<BitmapData>(4, 4);
    disposedBitmap->dispose();
    // The disposed bitmap is refused only after the native texture was made, as the count below
    // shows.
    EXPECT_THROW(Texture::fromBitmapData(disposedBitmap), platform::ArgumentError);
    const auto notRawDxt = std::make_shared<platform::Bytes>(dxt1Atf(2));
    // Format code 2 in place of 3 makes the upload throw IllegalOperationError.
    EXPECT_THROW(Texture::fromAtfData(notRawDxt), platform::IllegalOperationError);
    // Each failing factory made exactly one native texture, and each of those must be disposed.
    ASSERT_EQ(context->made.size(), 2u);
    for (const auto& texture : context->made) EXPECT_TRUE(texture->isDisposed()) << "texture #" << texture->id();
}

TEST(TextureOptionsTest, ScaleSetterUsesTheContentScaleFactor) {
    TestEngine engine;
    engine.engine().stage()->setStageWidth(200);
    vovuvuzo::TextureOptions options(-1);
    EXPECT_DOUBLE_EQ(options.scale(), -1) << "the constructor stores the scale as given";
    // setScale replaces -1 with the content scale factor, 2 here, and clone keeps a scale that was
    // set.
    options.setScale(-1);
    EXPECT_DOUBLE_EQ(options.scale(), 2);
    options.setScale(3);
    EXPECT_DOUBLE_EQ(options.clone().scale(), 3);
}

TEST(TextureSmoothingTest, NamesAreExact) {
    // Names are matched exactly, so a capitalised or empty name is invalid.
    EXPECT_TRUE(vovuvuzo::TextureSmoothing::isValid("none"));
    EXPECT_TRUE(vovuvuzo::TextureSmoothing::isValid("trilinear"));
    EXPECT_FALSE(vovuvuzo::TextureSmoothing::isValid("Bilinear"));
    EXPECT_FALSE(vovuvuzo::TextureSmoothing::isValid(""));
}

}  // namespace
