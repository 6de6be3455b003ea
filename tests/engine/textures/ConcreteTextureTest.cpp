/*
 * Tests ConcreteTexture clearing and its recovery after a lost GPU context. Results are read back
 * through RecordingContext3D, which keeps the image uploaded to each mip level. Each test builds a
 * TestEngine, makes textures through the Texture factories or directly, then drives clear,
 * dispose, createBase or the engine's loseContext. loseContext runs the callback stored with
 * setOnRestore to refill each texture, and the fixture resets the global lost-context switch
 * around every test.
 */
#include "engine/textures/ConcreteTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/media/BitmapData.h"
#include "support/TestEngine.h"

namespace {

using platform::BitmapData;
using platform::RecordingContext3D;
using testsupport::TestEngine;
using vovuvuzo::ConcreteTexture;
using vovuvuzo::Texture;
using vovuvuzo::Vovuvuzo;

// Reads one pixel of mip level 0 of the native texture; when nothing was uploaded, a fixed
// sentinel comes back that no expectation matches.
std::uint32_t pixel(const Texture& texture, int x = 0, int y = 0) {
    // The texture must have a base, since it is dereferenced here.
    const auto* image = RecordingContext3D::textureLevel(*texture.base(), 0);
    return image ? image->pixel(x, y) : 0xDEADBEEF;
}

// Wraps a 4 x 4 bgra native texture directly, so the premultiplied flag is the only thing that
// varies.
std::shared_ptr<ConcreteTexture> concrete(TestEngine& engine, bool premultiplied) {
    return std::make_shared<ConcreteTexture>(engine.context().createTexture(4, 4, "bgra", false), "bgra", 4, 4, false,
                                             premultiplied);
}

TEST(ConcreteTextureTest, ClearPremultipliesOnlyPremultipliedTexturesBelowFullAlpha) {
    TestEngine engine;
    struct Case {
        const char* name;
        bool premultiplied;
        std::uint32_t color;
        double alpha;
        std::uint32_t stored;  // what the target holds, as ARGB of 0..255 channels
    };
    // With premultiplied half alpha each channel is scaled: 255 x 0.5 = 127.5 is stored as 0x7F
    // and the alpha as 0x80. Straight alpha keeps 0xFF, and at alpha 1.0 premultiplying changes
    // nothing.
    const Case cases[] = {
        {"premultiplied half red", true, 0xFF0000, 0.5, 0x807F0000},
        {"straight half red", false, 0xFF0000, 0.5, 0x80FF0000},
        {"opaque", true, 0x336699, 1.0, 0xFF336699},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto texture = concrete(engine, each.premultiplied);
        texture->clear(each.color, each.alpha);
        EXPECT_EQ(pixel(*texture), each.stored);
    }
    EXPECT_EQ(engine.context().state().renderTarget.texture, nullptr) << "drawing goes to the back buffer again";
}

class ConcreteTextureRestore : public ::testing::Test {
protected:
    // The lost-context switch is a static setting, so it is set on entry and on exit to keep one
    // test's change out of the next.
    void SetUp() override { Vovuvuzo::setHandleLostContext(true); }
    void TearDown() override { Vovuvuzo::setHandleLostContext(true); }
};

TEST_F(ConcreteTextureRestore, TexturesComeBackFromTheirSources) {
    TestEngine engine;
    auto picture = std::make_shared<BitmapData>(4, 4, true, 0xFF00FF00);
    auto released = std::make_shared<BitmapData>(4, 4, true, 0xFF0000FF);
    const auto fromBitmap = Texture::fromBitmapData(picture, false);
    const auto fromReleasedBitmap = Texture::fromBitmapData(released, false);
    const auto fromColor = Texture::fromColor(4, 4, 0xFFFF0000, false, 1);
    const auto empty = Texture::empty(4, 4, true, false, false, 1);
    // White is cleared in before the loss to show that the restore does not keep old contents.
    empty->root()->clear(0xFFFFFF, 1.0);
    const auto unrestorable = Texture::fromColor(4, 4, 0xFFFFFF00, false, 1);
    // Removing the callback is what makes this texture unrestorable; its old base is kept for
    // comparison after the loss.
    unrestorable->root()->setOnRestore(nullptr);
    const auto oldBase = unrestorable->base();
    // The source bitmap is disposed after the texture exists, so its restore has no pixels to
    // read.
    released->dispose();

    engine.loseContext();

    for (const auto& texture : {fromBitmap, fromReleasedBitmap, fromColor, empty}) {
        ASSERT_NE(texture->base(), nullptr);
        EXPECT_TRUE(texture->base()->belongsTo(engine.context())) << "a new native texture on the new context";
    }
    EXPECT_EQ(pixel(*fromBitmap), 0xFF00FF00u) << "the bitmap is uploaded again";
    EXPECT_EQ(pixel(*fromColor), 0xFFFF0000u) << "the colour is cleared again";
    EXPECT_EQ(pixel(*empty), 0u) << "an empty texture comes back transparent";
    EXPECT_EQ(pixel(*fromReleasedBitmap), 0u) << "disposed bitmap data is not read: the texture comes back cleared";
    EXPECT_EQ(unrestorable->base(), oldBase) << "a texture without a restore callback is not recreated";
}

TEST_F(ConcreteTextureRestore, CallbacksAreKeptOnlyWithLostContextHandlingAndAnEngine) {
    // With a null base and no engine in scope, setOnRestore has nowhere to keep the callback.
    const auto orphan = std::make_shared<ConcreteTexture>(nullptr, "bgra", 4, 4, false, true);
    orphan->setOnRestore([] {});
    EXPECT_FALSE(orphan->onRestore()) << "without an engine nothing is stored";

    // The switch is turned off before the engine and the texture are made; the fixture's TearDown
    // turns it back on.
    Vovuvuzo::setHandleLostContext(false);
    TestEngine engine;
    const auto texture = Texture::fromColor(4, 4);
    EXPECT_FALSE(texture->root()->onRestore()) << "without lost-context handling no callback is kept";
}

TEST_F(ConcreteTextureRestore, ACallbackThatUploadsNothingLeavesTheTextureTransparent) {
    TestEngine engine;
    const auto texture = Texture::fromColor(4, 4, 0xFFFFFFFF, false, 1);
    int calls = 0;
    // Replaces the default restore callback with one that only counts calls, so after the loss the
    // new base holds transparent pixels.
    texture->root()->setOnRestore([&calls] { ++calls; });
    engine.loseContext();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pixel(*texture), 0u);
}

TEST_F(ConcreteTextureRestore, DisposedTexturesStopListeningAndDrawNothing) {
    TestEngine engine;
    const auto texture = Texture::fromColor(4, 4, 0xFFFFFFFF, false, 1);
    const auto base = texture->base();
    // dispose releases the native texture and drops both the base and the restore callback, which
    // leaves the later context loss and clear with nothing to act on.
    texture->dispose();
    EXPECT_TRUE(base->isDisposed());
    EXPECT_EQ(texture->base(), nullptr);
    EXPECT_FALSE(texture->root()->onRestore());
    engine.loseContext();
    EXPECT_EQ(texture->base(), nullptr) << "a disposed texture is not brought back";
    texture->root()->clear(0xFF0000, 1.0);
    EXPECT_EQ(texture->base(), nullptr) << "clearing a disposed texture does nothing";
}

TEST_F(ConcreteTextureRestore, CreateBaseReleasesTheOldNativeTexture) {
    TestEngine engine;
    const auto texture = Texture::fromColor(4, 4, 0xFFFFFFFF, false, 1);
    const auto old = texture->base();
    // Called directly, createBase disposes the current native texture and makes a new one of the
    // same size.
    texture->root()->createBase();
    EXPECT_TRUE(old->isDisposed());
    EXPECT_NE(texture->base(), old);
    EXPECT_EQ(texture->base()->width(), 4);
}

}  // namespace
