#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/GlDevice.h"
#include "platform/stage/ScreenFramebuffer.h"

namespace platform {

class BitmapData;
class Stage;

// The GL device of a headless stage: its own EGL context (no window), whose presented frames land
// on a screen framebuffer of the stage's size that can be read back at any time. A presented frame
// is copied there only when the screen is read (or its framebuffer is about to go), not per frame.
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
    bool keepsPresentedFrames() const override { return true; }
    void presentedFrameEnding() override;
    std::string description() const override { return mContext->description(); }
    bool isSoftware() const override { return mContext->isSoftware(); }

    // The stage is going away: presented frames are dropped from now on.
    void detachStage() noexcept { mStage = nullptr; }
    // Copies the screen (the stage colour before any frame) into target's top-left area.
    void readScreen(BitmapData& target);

private:
    // A presented frame not yet on the screen, with the placement and stage colour it was presented with.
    struct PresentedFrame {
        unsigned framebuffer;
        int width;
        int height;
        int x;
        int y;
        std::uint32_t color;
    };

    // Puts the frame waiting, if any, on the screen.
    void receivePresentedFrame();
    void ensureScreenSize(std::uint32_t color);

    std::shared_ptr<EglHeadlessDevice> mContext;
    const Stage* mStage;
    ScreenFramebuffer mScreen;
    std::optional<PresentedFrame> mPresented;
};

}  // namespace platform
