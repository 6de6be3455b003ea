/*
 * Checks VovuvuzoWorld's layer building and its loading sequence against a device's design
 * rectangle. DeviceStageRect swaps the global ConstantsGame::STAGE_RECT for the length of one
 * test, restores it afterwards and clears the world's shared state. WorldLayers runs one layer
 * test per device and compares the x each layer takes. WorldLoading builds the rectangle, a
 * headless engine and a world, in that order, then counts E_LOAD_ASSETS_OK events while the tests
 * move the engine's juggler clock forward by hand.
 */
#include "game/app/VovuvuzoWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "config/app/ConstantsGame.h"
#include "config/app/DeviceTypeVO.h"
#include "engine/animation/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "support/HeadlessEngine.h"
#include "support/SizedTexture.h"

namespace {

using config::ConstantsGame;
using game::VovuvuzoWorld;

// Sets the design rectangle of a device for one test.
class DeviceStageRect {
public:
    // Whatever STAGE_RECT held before is kept, so the destructor can put it back even when the
    // test fails.
    explicit DeviceStageRect(bool iPad) : mPrevious(ConstantsGame::STAGE_RECT) {
        // The iPad rectangle starts at x = -63 and is 501 wide, 63 more on each side than the
        // phone's 375, so the layers are expected to move right by 63.
        ConstantsGame::STAGE_RECT = iPad ? platform::Rectangle(-63, 0, 501, 667) : platform::Rectangle(0, 0, 375, 667);
    }
    // The world is reset after the rectangle is restored, so the next test starts without this
    // test's statics such as assets and deviceVO.
    ~DeviceStageRect() {
        ConstantsGame::STAGE_RECT = mPrevious;
        VovuvuzoWorld::resetForTesting();
    }
    DeviceStageRect(const DeviceStageRect&) = delete;
    DeviceStageRect& operator=(const DeviceStageRect&) = delete;

private:
    std::optional<platform::Rectangle> mPrevious;
};

// Pairs a device with the x at which every layer must sit: 0 for the phone, 63 for the iPad's -63
// origin.
struct LayerCase {
    bool iPad;
    double layerX;
};

class WorldLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(WorldLayers, FirstAddMakesAllThreeLayersInOrderShiftedForTheDevice) {
    const DeviceStageRect device(GetParam().iPad);
    const auto world = VovuvuzoWorld::create();
    const auto screen = std::make_shared<vovuvuzo::Quad>(10, 10);
    // Only this first add creates the background, content and cover layers.
    world->addToCover(screen);

    ASSERT_EQ(world->numChildren(), 3);
    EXPECT_EQ(world->getChildAt(0), world->bgLayerSprite());
    EXPECT_EQ(world->getChildAt(1), world->contentLayerSprite());
    EXPECT_EQ(world->getChildAt(2), world->coverLayerSprite());
    for (const auto& layer : {world->bgLayerSprite(), world->contentLayerSprite(), world->coverLayerSprite()}) {
        EXPECT_DOUBLE_EQ(layer->x(), GetParam().layerX);
    }
    EXPECT_EQ(screen->parent(), world->coverLayerSprite().get());

    // Later calls use the existing layers; an object added again moves to the top of its layer.
    const auto cover = world->coverLayerSprite();
    const auto first = std::make_shared<vovuvuzo::Quad>(10, 10);
    const auto second = std::make_shared<vovuvuzo::Quad>(10, 10);
    world->addToContent(first);
    world->addToContent(second);
    // Re-adding first moves it above second, so the content layer holds [second, first] and first
    // is at index 1.
    world->addToContent(first);
    // Adding to content builds no new layers and does not replace the existing cover sprite.
    EXPECT_EQ(world->numChildren(), 3);
    EXPECT_EQ(world->coverLayerSprite(), cover);
    EXPECT_EQ(world->contentLayerSprite()->getChildAt(1), first);
}

INSTANTIATE_TEST_SUITE_P(Devices, WorldLayers, ::testing::Values(LayerCase{false, 0.0}, LayerCase{true, 63.0}));

class WorldLoading : public ::testing::Test {
protected:
    // Members are built in declaration order (device, rig, world), so the phone rectangle is
    // already in place when world is created; one engine turn runs before the listener is
    // attached.
    WorldLoading() : device(false) {
        rig.runTurns(1);
        world->addEventListener(VovuvuzoWorld::E_LOAD_ASSETS_OK, platform::Listener<vovuvuzo::Event&, const platform::Value&>::of(
                                                                     [this] { ++initOk; }));
    }

    // Only moving the juggler forward runs the world's delayed steps, so a test decides exactly
    // how much time passes.
    void advance(double seconds) { rig.engine().juggler()->advanceTime(seconds); }

    DeviceStageRect device;
    testsupport::HeadlessEngine rig;
    std::shared_ptr<VovuvuzoWorld> world = VovuvuzoWorld::create();
    int initOk = 0;
};

TEST_F(WorldLoading, ProgressBelowOneChangesNothing) {
    // None of these ratios reaches 1.0, so no finishing step is scheduled even after a full
    // second.
    for (const double ratio : {0.0, 0.5, 0.999}) world->onLoadProgress(ratio);
    advance(1.0);
    EXPECT_EQ(initOk, 0);
}

TEST_F(WorldLoading, LaunchImageCoversTheStageUntilInitOkIsRaisedOnce015sAfterTheLoadEnds) {
    const auto assets = std::make_shared<vovuvuzo::AssetManager>(2.0);
    const auto deviceVO = std::make_shared<config::DeviceTypeVO>(750, 1334);
    // A 375 by 667 texture at scale 4.0 gives a launch image of 375 by 667 stage units.
    world->start(std::make_shared<testsupport::SizedTexture>(375, 667, 4.0), assets, deviceVO);
    const auto image = world->launchImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->parent(), world.get());
    EXPECT_DOUBLE_EQ(image->width(), 375);
    EXPECT_DOUBLE_EQ(image->height(), 667);
    EXPECT_EQ(VovuvuzoWorld::assets(), assets);
    EXPECT_EQ(VovuvuzoWorld::deviceVO(), deviceVO);

    // An empty queue reports 1.0 at once; a repeated 1.0 must not raise the event twice.
    world->onLoadProgress(1.0);
    // The event is due 0.15 s after the load ends: at 0.14 s it has not fired, and at 0.16 s,
    // after 0.02 more, it has fired once and the image is gone.
    advance(0.14);
    EXPECT_EQ(initOk, 0);
    EXPECT_EQ(world->launchImage(), image);
    advance(0.02);
    EXPECT_EQ(initOk, 1);
    EXPECT_EQ(world->launchImage(), nullptr);
    EXPECT_EQ(image->parent(), nullptr);
    // A second 1.0 after completion must not schedule another event, so the count stays at 1.
    world->onLoadProgress(1.0);
    advance(1.0);
    EXPECT_EQ(initOk, 1);
}

}  // namespace
