/*
 * Counts a number towards a target, one step per frame. moveTo records the target and the signed
 * distance, then subscribes onUpdate to the stage's enter-frame event. Each frame, onUpdate moves
 * the number by a step that shrinks as the share of the distance left falls, and reports every
 * value through setTo. Arrival unsubscribes and calls onEnd. The stage is held weakly; without it,
 * a move never starts.
 */
#include "toolkit/widgets/NumberController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace yolt {

namespace {

std::function<void(int)> required(std::function<void(int)> onNumChange) {
    if (!onNumChange) throw platform::TypeError("Parameter onNumChange must be non-null.", 2007);
    return onNumChange;
}

}  // namespace

NumberController::NumberController(std::shared_ptr<vovuvuzo::Stage> stage, std::function<void(int)> onNumChange)
    : mStage(stage), mOnNumChange(required(std::move(onNumChange))) {}

// An empty callback is passed on as an empty one, so this form raises the same TypeError.
NumberController::NumberController(std::shared_ptr<vovuvuzo::Stage> stage, std::function<void()> onNumChange)
    : NumberController(std::move(stage), onNumChange ? std::function<void(int)>([report = std::move(onNumChange)](int) {
                                                            report();
                                                        })
                                                      : std::function<void(int)>()) {}

// Unsubscribing here leaves the stage with no listener that points at a destroyed controller.
NumberController::~NumberController() {
    stopListening();
}

void NumberController::setTo(int value) {
    mCurrentNum = value;
    mOnNumChange(mCurrentNum);
}

void NumberController::moveTo(int target) {
    mTargetNum = target;
    mRanger = target - mCurrentNum;
    if (mRanger == 0) {
        if (onEnd) onEnd();
        return;
    }
    // Only a rising count resets the limit, for example 0 to 300 gives 4. A falling count keeps
    // the last limit, and its step comes out at minChangeNum because fraction × mRanger is
    // negative.
    if (mRanger > 0) maxChangeNum = mRanger > 200 ? 4 : mRanger > 50 ? 2 : 1;
    if (const auto stage = mStage.lock()) stage->addEventListener(vovuvuzo::Event::ENTER_FRAME, this, &NumberController::onUpdate);
}

void NumberController::onUpdate() {
    const int difference = mTargetNum - mCurrentNum;
    // Arrival shows up on the frame after the last change. Unsubscribing before onEnd lets onEnd
    // start a new move whose subscription is not then removed.
    if (difference == 0) {
        stopListening();
        if (onEnd) onEnd();
        return;
    }
    // Counting 0 to 300: on the first frame 300/300 = 1.0 meets only the last level, giving
    // fraction 0.04 and 0.04 × 300 = 12, capped to 4. Near the end, 15/300 = 0.05 gives 0.005 ×
    // 300 = 1.5, which is cut to 1.
    const double remaining = static_cast<double>(difference) / mRanger;
    double fraction = 1.0;
    for (std::size_t level = 0; level < speedLevels.size(); ++level) {
        if (remaining <= speedLevels[level]) {
            fraction = speedFactor * speedValues[level];
            break;
        }
    }
    const double wanted = std::min<double>(maxChangeNum, std::max<double>(fraction * mRanger, minChangeNum));
    // Capping the step at the distance left keeps the count from passing the target.
    const int step = std::min(platform::toInt32(wanted), std::abs(difference));
    setTo(mCurrentNum + (difference > 0 ? step : -step));
}

void NumberController::stopListening() {
    if (const auto stage = mStage.lock()) {
        stage->removeEventListener(vovuvuzo::Event::ENTER_FRAME, this, &NumberController::onUpdate);
    }
}

}  // namespace yolt
