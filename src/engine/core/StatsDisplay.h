#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/display/Sprite.h"

namespace vovuvuzo {

class Event;
class Quad;
class TextField;

// A small overlay with three lines of text on a black 50 x 25 point box: frames per second
// ("FPS"), the memory the process holds in megabytes ("MEM") and the draw calls of the last frame
// ("DRW"), in the built-in mini font. While it is on a stage it counts frames and time through
// "enterFrame" and refreshes its figures at the first frame after more than half a second; the
// engine sets the draw count after every frame. It is drawn opaque (blend mode "none").
class StatsDisplay : public Sprite {
public:
    // Seconds between refreshes.
    static constexpr double UPDATE_INTERVAL = 0.5;

    // Needs a current engine with a GPU context (the mini font's texture).
    StatsDisplay();
    ~StatsDisplay() override;

    // Finishes the open batch first, then draws the box and the text.
    void render(RenderSupport& support, double parentAlpha) override;

    // Recomputes the frame rate and the memory figure and writes the three lines.
    void update();

    std::int32_t drawCount() const noexcept { return mDrawCount; }
    void setDrawCount(std::int32_t value) noexcept { mDrawCount = value; }
    double fps() const noexcept { return mFps; }
    void setFps(double value) noexcept { mFps = value; }
    double memory() const noexcept { return mMemory; }
    void setMemory(double value) noexcept { mMemory = value; }

    // The text field showing the lines.
    const TextField& textField() const noexcept { return *mTextField; }

    std::string_view className() const noexcept override { return "StatsDisplay"; }

private:
    void onAddedToStage();
    void onRemovedFromStage();
    void onEnterFrame(Event& event);

    std::shared_ptr<Quad> mBackground;
    std::shared_ptr<TextField> mTextField;
    std::int32_t mFrameCount = 0;
    double mTotalTime = 0.0;
    double mFps = 0.0;
    double mMemory = 0.0;
    std::int32_t mDrawCount = 0;
};

}  // namespace vovuvuzo
