#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "platform/app/RunLoop.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "support/ManualTime.h"

namespace testsupport {

// Header-only: the support library does not link the engine.
//
// An engine on a headless iPhone stage (750 x 1334 pixels) on a manual clock. Its Stage3D hands
// out recording contexts unless another provider is given; the context arrives on the first turn
// of the run loop. The engine is current after construction and disposed with the rig.
class HeadlessEngine {
public:
    struct Options {
        vovuvuzo::Vovuvuzo::RootClass rootClass{};
        std::optional<platform::Rectangle> viewPort{};
        std::string renderMode = "auto";
        vovuvuzo::Vovuvuzo::Profile profile = "baselineConstrained";
        platform::Context3DProvider provider = platform::RecordingContext3D::provider();
    };

    HeadlessEngine() : HeadlessEngine(Options{}) {}
    explicit HeadlessEngine(Options options)
        : mNativeStage(std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("iphone"),
                                                                 std::move(options.provider))),
          mEngine(std::make_shared<vovuvuzo::Vovuvuzo>(std::move(options.rootClass), mNativeStage, options.viewPort,
                                                       nullptr, options.renderMode, std::move(options.profile))),
          mLoop(mNativeStage) {}
    ~HeadlessEngine() { mEngine->dispose(); }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    platform::ManualClock& clock() const noexcept { return mTime.clock(); }
    platform::HeadlessStage& nativeStage() const noexcept { return *mNativeStage; }
    const std::shared_ptr<platform::HeadlessStage>& nativeStagePointer() const noexcept { return mNativeStage; }
    vovuvuzo::Vovuvuzo& engine() const noexcept { return *mEngine; }
    const std::shared_ptr<vovuvuzo::Vovuvuzo>& enginePointer() const noexcept { return mEngine; }
    // The engine's context as the recording context it is; null without one.
    platform::RecordingContext3D* context() const noexcept {
        return dynamic_cast<platform::RecordingContext3D*>(mEngine->context());
    }

    // Turns of the run loop (native input, timers, later-turn work, enter frame), each followed by
    // 1/60 s of the clock.
    void runTurns(int count = 1) { mLoop.runFrames(count); }

private:
    ManualTime mTime;
    std::shared_ptr<platform::HeadlessStage> mNativeStage;
    std::shared_ptr<vovuvuzo::Vovuvuzo> mEngine;
    platform::RunLoop mLoop;
};

}  // namespace testsupport
