#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "platform/app/MainLoop.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"

namespace testsupport {

// An engine object on a headless native stage, current and holding a GPU context from the
// provider (recording contexts by default) with the given profile; its viewport is width x height
// native pixels, as is its stage. Header-only: it is used by engine test executables.
class TestEngine {
public:
    explicit TestEngine(platform::Context3DProvider provider = platform::RecordingContext3D::provider(),
                        const std::string& profile = "baselineConstrained", double width = 400.0,
                        double height = 300.0)
        : mNativeStage(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                                 std::move(provider))),
          mEngine(std::make_shared<vovuvuzo::Vovuvuzo>([] { return std::make_shared<vovuvuzo::Sprite>(); },
                                                       mNativeStage, platform::Rectangle(0.0, 0.0, width, height),
                                                       nullptr, "auto", profile)) {
        settle();
    }

    ~TestEngine() { mEngine->dispose(); }

    vovuvuzo::Vovuvuzo& engine() const noexcept { return *mEngine; }
    platform::Context3D& context() const noexcept { return *mEngine->context(); }
    platform::Stage3D& stage3D() const noexcept { return *mEngine->stage3D(); }

    // Loses the GPU context and runs the main loop until the new one is in place.
    void loseContext() const {
        mEngine->stage3D()->simulateContextLoss();
        settle();
    }

private:
    void settle() const {
        for (int turn = 0; turn < 10 && platform::MainLoop::hasPending(); ++turn) platform::MainLoop::runPending();
        mEngine->makeCurrent();
    }

    std::shared_ptr<platform::HeadlessStage> mNativeStage;
    std::shared_ptr<vovuvuzo::Vovuvuzo> mEngine;
};

}  // namespace testsupport
