/*
 * Builds and draws the profiler overlay from eight children placed at fixed positions: a
 * background shape, five text figures and two curve shapes. The background is drawn for the stage
 * width when the overlay joins the stage and again on every stage resize. The texts and curves are
 * redrawn only by update, which the owner calls with the figures and sample lists. drawCurve
 * scales each list between its minimum and maximum and spreads history samples across the strip.
 */
#include "diagnostics/profiler/ProfilerContent.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/display/TextFieldAutoSize.h"
#include "platform/display/TextFormat.h"
#include "platform/stage/Stage.h"
#include "platform/util/NumberConversion.h"

namespace diagnostics {

namespace {

using Listener = platform::NativeEventDispatcher::NativeListener;

constexpr std::uint32_t INFO_COLOUR = 0xCCCCCC;
constexpr std::uint32_t EXTREME_COLOUR = 0xAAAAAA;
constexpr std::uint32_t FPS_COLOUR = 0x33FF00;
constexpr std::uint32_t MEMORY_COLOUR = 0x0066FF;

// A number with three decimals, as the script runtime's toFixed(3) writes it.
std::string fixed3(double value) {
    // Infinities, NaN and magnitudes of 1e21 or more are written by numberToString; every other
    // value gets three decimals, so 12.34567 gives "12.346".
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return platform::numberToString(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A text figure in a sans font of the given size and colour that grows from its left edge with its
// text and takes no pointer.
std::shared_ptr<platform::TextField> figure(double x, double y, double size, std::uint32_t colour) {
    auto field = std::make_shared<platform::TextField>();
    field->setDefaultTextFormat(platform::TextFormat("_sans", size, colour));
    field->setAutoSize(platform::TextFieldAutoSize::LEFT);
    field->setMouseEnabled(false);
    field->setX(x);
    field->setY(y);
    return field;
}

std::shared_ptr<platform::Shape> placed(double x, double y) {
    auto shape = std::make_shared<platform::Shape>();
    shape->setX(x);
    shape->setY(y);
    return shape;
}

}  // namespace

// Only the shapes and fields are made here; what they show comes from resize and update.
ProfilerContent::ProfilerContent()
    : mBox(std::make_shared<platform::Shape>()),
      mInfoTxtBx(figure(0, 98, 11, INFO_COLOUR)),
      mMinFpsTxtBx(figure(7, 37, 9, EXTREME_COLOUR)),
      mMaxFpsTxtBx(figure(7, 5, 9, EXTREME_COLOUR)),
      mMinMemTxtBx(figure(7, 83, 9, EXTREME_COLOUR)),
      mMaxMemTxtBx(figure(7, 50, 9, EXTREME_COLOUR)),
      mFps(placed(65, 45)),
      mMb(placed(65, 90)) {
    setMouseEnabled(false);
    setMouseChildren(false);
    // The children are added in this order, so the background lies below the figures and curves.
    for (const std::shared_ptr<platform::DisplayObject>& child :
         std::initializer_list<std::shared_ptr<platform::DisplayObject>>{
             mBox, mInfoTxtBx, mMinFpsTxtBx, mMaxFpsTxtBx, mMinMemTxtBx, mMaxMemTxtBx, mFps, mMb}) {
        addChild(child);
    }
    // Stage resize is followed only while the overlay is on the stage: added subscribes and
    // removed unsubscribes the same member.
    addEventListener(ADDED_TO_STAGE, Listener::member(this, &ProfilerContent::added));
    addEventListener(REMOVED_FROM_STAGE, Listener::member(this, &ProfilerContent::removed));
}

void ProfilerContent::added() {
    // Draws at once for the current width, since no resize event may come for a while.
    resize();
    stage()->addEventListener(platform::Stage::RESIZE, Listener::member(this, &ProfilerContent::resize));
}

void ProfilerContent::removed() {
    stage()->removeEventListener(platform::Stage::RESIZE, Listener::member(this, &ProfilerContent::resize));
}

double ProfilerContent::stageWidth() const {
    const platform::Stage* on = stage();
    // Gives 0 while off the stage, which draws a zero-width background.
    return on ? on->stageWidth() : 0.0;
}

void ProfilerContent::resize() {
    const double w = stageWidth();
    platform::Graphics& graphics = mBox->graphics();
    graphics.clear();
    graphics.beginFill(0x000000, 0.9);
    graphics.drawRect(0, 0, w, HEIGHT);
    // The axes are one pixel wide, white at 0.2 alpha: a 35-pixel vertical line up from each
    // curve's origin and a horizontal line to 15 pixels short of the right edge. At width 800 the
    // horizontal axes end at x = 785.
    graphics.lineStyle(1, 0xFFFFFF, 0.2, false, "normal", "", "", 3);
    graphics.moveTo(65, 45);
    graphics.lineTo(65, 10);
    graphics.moveTo(65, 45);
    graphics.lineTo(w - 15, 45);
    graphics.moveTo(65, 90);
    graphics.lineTo(65, 55);
    graphics.moveTo(65, 90);
    graphics.lineTo(w - 15, 90);
    graphics.endFill();
    alignInfo();
}

// Keeps the right edge 20 pixels from the stage edge; it must run after each text change, because
// the auto-sized width follows the text.
void ProfilerContent::alignInfo() { mInfoTxtBx->setX(stageWidth() - mInfoTxtBx->width() - 20); }

void ProfilerContent::update(double runningTime, double minFps, double maxFps, double minMem, double maxMem,
                             double currentFps, double currentMem, double averageFps,
                             const std::vector<double>& fpsList, const std::vector<double>& memList, int history) {
    // Before one second of running time the extreme fields keep their earlier text, which is empty
    // at first.
    if (runningTime >= 1) {
        mMinFpsTxtBx->setText(fixed3(minFps) + " Fps");
        mMaxFpsTxtBx->setText(fixed3(maxFps) + " Fps");
        mMinMemTxtBx->setText(fixed3(minMem) + " Mb");
        mMaxMemTxtBx->setText(fixed3(maxMem) + " Mb");
    }
    mInfoTxtBx->setText("Current Fps " + fixed3(currentFps) + "   |   Average Fps " + fixed3(averageFps) +
                        "   |   Memory Used " + fixed3(currentMem) + " Mb");
    alignInfo();
    drawCurve(*mFps, FPS_COLOUR, fpsList, minFps, maxFps, history);
    drawCurve(*mMb, MEMORY_COLOUR, memList, minMem, maxMem, history);
}

void ProfilerContent::drawCurve(platform::Shape& curve, std::uint32_t colour, const std::vector<double>& samples,
                                double minimum, double maximum, int history) {
    platform::Graphics& graphics = curve.graphics();
    graphics.clear();
    graphics.lineStyle(1, colour, 0.7, false, "normal", "", "", 3);
    // Samples are spread over the width less 80 pixels in history - 1 gaps: width 800 and history
    // 60 give 720 / 59 ≈ 12.2 pixels.
    const double step = (stageWidth() - 80) / (history - 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The minimum maps to 0 and the maximum to -CURVE_HEIGHT, that is up the screen: with min
        // 30 and max 60, a sample of 45 gives -17.5.
        double y = (samples[i] - minimum) / (maximum - minimum) * -CURVE_HEIGHT;
        // Equal extremes (all samples alike) leave no range to scale by: the curve lies on its axis.
        if (!std::isfinite(y)) y = 0;
        // x is relative to the curve shape, which sits on its axis origin, so sample 0, the
        // newest, lies on the vertical axis.
        const double x = static_cast<double>(i) * step;
        if (i == 0) {
            graphics.moveTo(x, y);
        } else {
            graphics.lineTo(x, y);
        }
    }
}

}  // namespace diagnostics
