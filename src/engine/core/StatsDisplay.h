#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/display/Sprite.h"

namespace vovuvuzo {

class Event;
class Quad;
class TextField;

// A small overlay with three lines of text on a black 50 x 25 point box: the frames drawn per
// second of real time ("FPS"), the memory the process holds in megabytes ("MEM") and the draw calls
// of the last frame ("DRW"), in the built-in mini font. While it is on a stage it counts through
// "enterFrame", which the engine raises on every step of the run loop: the steps that draw their
// frame (the native stage's drawsFrame; not those a window runs to catch up), over the real time of
// all steps (the engine's passedRealTime), which is the real time between the drawn frames; it
// refreshes its figures at the first drawn frame after more than half a second of that time. In a
// headless run (each step drawn, real time the game's) that is every "enterFrame" over its passed
// time, as it is on a stage that is not the current engine's. The engine sets the draw count after
// every frame it draws. It is drawn opaque (blend mode "none").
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
