#pragma once

#include <memory>

#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/GlDevice.h"
#include "platform/stage/ScreenFramebuffer.h"

namespace platform {

class BitmapData;
class Stage;

// The GL device of a headless stage: its own EGL context (no window), whose presented frames land
// on a screen framebuffer of the stage's size that can be read back at any time.
class HeadlessScreenDevice : public GlDevice {
private:
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Null when no headless OpenGL 3.3 context can be made.
    static std::shared_ptr<HeadlessScreenDevice> create(const Stage& stage);

    // Use create().
    HeadlessScreenDevice(ConstructionKey, std::shared_ptr<EglHeadlessDevice> context, const Stage& stage);
    ~HeadlessScreenDevice() override;

    void makeCurrent() override;
    void presentFrame(unsigned framebuffer, int width, int height) override;
    std::string description() const override { return mContext->description(); }
    bool isSoftware() const override { return mContext->isSoftware(); }

    // The stage is going away: presented frames are dropped from now on.
    void detachStage() noexcept { mStage = nullptr; }
    // Copies the screen (the stage colour before any frame) into target's top-left area.
    void readScreen(BitmapData& target);

private:
    std::shared_ptr<EglHeadlessDevice> mContext;
    const Stage* mStage;
    ScreenFramebuffer mScreen;
};

}  // namespace platform
