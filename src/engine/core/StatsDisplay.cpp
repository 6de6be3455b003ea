#include "engine/core/StatsDisplay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/render/RenderSupport.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "platform/stage/Stage.h"
#include "platform/system/System.h"

namespace vovuvuzo {

namespace {

constexpr double BOX_WIDTH = 50.0;
constexpr double BOX_HEIGHT = 25.0;
constexpr int TEXT_WIDTH = 48;
constexpr int TEXT_HEIGHT = 25;
constexpr double TEXT_X = 2.0;
// Bytes to the megabytes shown (deliberately not 1 / 1024^2).
constexpr double MEGABYTES_PER_BYTE = 9.54e-07;
// Figures below this show one decimal.
constexpr double DECIMALS_BELOW = 100.0;

// The figure with one decimal below 100, without decimals from 100 on; an exact half rounds up,
// as the script runtime's fixed-point text does.
std::string figure(double value) {
    const int digits = value < DECIMALS_BELOW ? 1 : 0;
    const double doubled = std::ldexp(value, digits + 1);
    const bool exactHalf = std::trunc(doubled) == doubled && std::fmod(std::abs(doubled), 2.0) == 1.0;
    const double nudge = exactHalf ? 0.25 * std::pow(10.0, -digits) : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value + nudge);
    return text;
}

}  // namespace

StatsDisplay::StatsDisplay()
    : mBackground(std::make_shared<Quad>(BOX_WIDTH, BOX_HEIGHT, 0x000000, true)),
      mTextField(std::make_shared<TextField>(TEXT_WIDTH, TEXT_HEIGHT, "", BitmapFont::MINI, BitmapFont::NATIVE_SIZE,
                                             0xFFFFFF)) {
    mTextField->setX(TEXT_X);
    mTextField->setHAlign(HAlign::LEFT);
    mTextField->setVAlign(VAlign::TOP);
    addChild(mBackground);
    addChild(mTextField);
    setBlendMode(BlendMode::NONE);
    addEventListener(Event::ADDED_TO_STAGE, this, &StatsDisplay::onAddedToStage);
    addEventListener(Event::REMOVED_FROM_STAGE, this, &StatsDisplay::onRemovedFromStage);
}

StatsDisplay::~StatsDisplay() = default;

void StatsDisplay::onAddedToStage() {
    addEventListener(Event::ENTER_FRAME, this, &StatsDisplay::onEnterFrame);
    mFrameCount = 0;
    mTotalTime = 0.0;
    update();
}

void StatsDisplay::onRemovedFromStage() { removeEventListener(Event::ENTER_FRAME, this, &StatsDisplay::onEnterFrame); }

void StatsDisplay::onEnterFrame(Event& event) {
    const Vovuvuzo* const engine = Vovuvuzo::current();
    if (engine && engine->stage().get() == stage()) {
        // Every step's real time counts, so that a drawn frame adds the real time since the
        // previous drawn one; the steps run to catch up are not frames drawn.
        mTotalTime += engine->passedRealTime();
        if (engine->nativeStage() && !engine->nativeStage()->drawsFrame()) return;
    } else {
        mTotalTime += event.data().isNumber() ? event.data().toNumber() : 0.0;
    }
    ++mFrameCount;
    if (mTotalTime > UPDATE_INTERVAL) {
        update();
        mFrameCount = 0;
        mTotalTime = 0.0;
    }
}

void StatsDisplay::update() {
    mFps = mTotalTime > 0.0 ? mFrameCount / mTotalTime : 0.0;
    mMemory = platform::System::totalMemory() * MEGABYTES_PER_BYTE;
    const std::int64_t drawCalls = mTotalTime > 0.0 ? std::int64_t{mDrawCount} - 2 : mDrawCount;
    mTextField->setText("FPS: " + figure(mFps) + "\nMEM: " + figure(mMemory) + "\nDRW: " + std::to_string(drawCalls));
}

void StatsDisplay::render(RenderSupport& support, double parentAlpha) {
    support.finishQuadBatch();
    Sprite::render(support, parentAlpha);
}

}  // namespace vovuvuzo
