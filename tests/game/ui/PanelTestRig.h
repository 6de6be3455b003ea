#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/app/ConstantsGame.h"
#include "engine/assets/AssetManager.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchProcessor.h"
#include "platform/fs/File.h"
#include "platform/geom/Rectangle.h"
#include "support/AssetPack.h"
#include "support/MainLoopWaits.h"
#include "support/TestEngine.h"
#include "toolkit/boards/YoltCook.h"
#include "toolkit/textures/TextureRouter.h"

namespace paneltest {

// The game's asset pack loaded once per test executable on a 375 x 667 engine, with the texture
// router, the layout document and the stage rectangle in place as start-up leaves them.
class LoadedPack : public ::testing::Environment {
public:
    // The engine's contexts come from the provider: recording ones unless given another.
    explicit LoadedPack(platform::Context3DProvider provider = platform::RecordingContext3D::provider())
        : mProvider(std::move(provider)) {}

    void SetUp() override {
        directory = std::make_unique<testsupport::AssetPackDirectory>();
        engine = std::make_unique<testsupport::TestEngine>(mProvider, "baselineConstrained", 375.0, 667.0);
        assets = std::make_shared<vovuvuzo::AssetManager>(2.0);
        const platform::File application = platform::File::applicationDirectory();
        assets->enqueue(application.resolvePath("textures/4x"), application.resolvePath("data"),
                        application.resolvePath("pe"));
        bool loaded = false;
        assets->loadQueue([&loaded](double ratio) { loaded = ratio == 1.0; });
        ASSERT_TRUE(testsupport::runUntil([&loaded] { return loaded; })) << "the asset pack did not load";
        useLocale(true);
        yolt::YoltCook::importData(assets->getXml("layout"), 2);
        config::ConstantsGame::STAGE_RECT = platform::Rectangle(0.0, 0.0, 375.0, 667.0);
    }

    void TearDown() override {
        yolt::TextureRouter::setAssets(nullptr);
        yolt::YoltCook::importData(nullptr, 0);
        assets.reset();
        engine.reset();
        directory.reset();
    }

    static void useLocale(bool chinese) { yolt::TextureRouter::init(assets, chinese); }

    static vovuvuzo::Vovuvuzo& vovuvuzo() { return engine->engine(); }
    static vovuvuzo::Stage& stage() { return *engine->engine().stage(); }

    // One frame of 1/60 s: touches, the stage's enter-frame broadcast, then the juggler.
    static void runFrames(int count = 1) {
        for (int frame = 0; frame < count; ++frame) vovuvuzo().advanceTime(1.0 / 60);
    }

    static inline std::unique_ptr<testsupport::AssetPackDirectory> directory;
    static inline std::unique_ptr<testsupport::TestEngine> engine;
    static inline std::shared_ptr<vovuvuzo::AssetManager> assets;

private:
    platform::Context3DProvider mProvider;
};

// The target of a touch that begins and ends at (x, y) of the stage.
inline std::shared_ptr<vovuvuzo::DisplayObject> touchTargetAt(double x, double y) {
    std::shared_ptr<vovuvuzo::DisplayObject> target;
    auto& stage = LoadedPack::stage();
    const auto listener = vovuvuzo::EventListener::of([&target](vovuvuzo::Event& event) {
        for (const auto& touch : static_cast<vovuvuzo::TouchEvent&>(event).touches()) {
            if (touch->phase() == "ended") target = touch->target();
        }
    });
    stage.addEventListener(vovuvuzo::TouchEvent::TOUCH, listener);
    vovuvuzo::TouchProcessor processor(LoadedPack::vovuvuzo().stage());
    processor.enqueue(0, "began", x, y);
    processor.advanceTime(1.0 / 60);
    processor.enqueue(0, "ended", x, y);
    processor.advanceTime(1.0 / 60);
    processor.dispose();
    stage.removeEventListener(vovuvuzo::TouchEvent::TOUCH, listener);
    return target;
}

}  // namespace paneltest
