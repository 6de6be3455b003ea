/*
 * Gives the toolkit sprite its home position, touch-end callbacks, small tween effects and pivot
 * alignment. Home (mOx, mOy) starts as NaN and is set by perfectAlign or the zemb setters; show,
 * hide and change use it. The effects take pooled tweens on the engine juggler and capture the
 * sprite weakly, so a step that completes after the sprite is released touches nothing. Popup
 * chains two steps and tracks the running one in mPopupTween, so a new popup can finish the old
 * one first. Shake is guarded by mIsShaking until its last step completes, and every effect needs
 * the sprite held by a std::shared_ptr.
 */
#include "toolkit/display/YoltSprite.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"
#include "toolkit/animation/An.h"
#include "toolkit/animation/ZembAnimation.h"
#include "toolkit/utils/EngineJuggler.h"
#include "toolkit/utils/PooledEffectTween.h"
#include "toolkit/utils/TraceText.h"

namespace yolt {

namespace {

// Raised by the update and getInfo hooks when a subclass does not override them.
constexpr std::string_view NOT_OVERRIDDEN = "[ZembSprite] not override";
// Colour, alpha and delay in seconds of the rectangle that testShowRect adds.
constexpr std::uint32_t DEBUG_RECT_COLOR = 0xFF0000;
constexpr double DEBUG_RECT_ALPHA = 0.2;
constexpr double DEBUG_RECT_DELAY = 1.0;

// Alignment names and their fractions of the logic rectangle.
constexpr std::array<std::pair<std::string_view, double>, 5> ALIGN_TO_FACTOR{{
    {"top", 0.0}, {"left", 0.0}, {"center", 0.5}, {"bottom", 1.0}, {"right", 1.0}}};

}  // namespace

YoltSprite::YoltSprite() {
    // Registering with a raw `this` needs no shared ownership, so the constructor can do it.
    addEventListener(vovuvuzo::TouchEvent::TOUCH, this, &YoltSprite::onTouch);
}

void YoltSprite::update(const platform::Value&) {
    throw platform::Error(std::string(NOT_OVERRIDDEN));
}

platform::Value YoltSprite::getInfo() {
    throw platform::Error(std::string(NOT_OVERRIDDEN));
}

void YoltSprite::addTouchFn(Callback function) {
    mOnTouchEnds.push_back(std::move(function));
}

void YoltSprite::onTouch(vovuvuzo::TouchEvent& event) {
    // With no callbacks, the touch lookup is skipped entirely.
    if (mOnTouchEnds.empty()) return;
    const std::shared_ptr<vovuvuzo::Touch> touch = event.getTouch(*this);
    if (!touch || touch->phase() != vovuvuzo::TouchPhase::ENDED) return;
    // By index over the callbacks present now: a callback may add more.
    const std::size_t count = mOnTouchEnds.size();
    for (std::size_t index = 0; index < count; ++index) {
        // A copy, because a callback that calls addTouchFn may reallocate the vector under the one
        // being called.
        const Callback function = mOnTouchEnds[index];
        if (function) function();
    }
}

void YoltSprite::hide(const std::shared_ptr<ZembAnimation>& animation, const platform::Point& grid, int index,
                      int total) {
    // Home is NaN until perfectAlign or setZembX/setZembY sets it; calling this before then puts
    // NaN into the position.
    setX(mOx);
    setY(mOy);
    if (!animation) return;
    // Weak, so a pending hide animation does not keep the sprite alive; it is closed only if it
    // still exists.
    std::weak_ptr<YoltSprite> weakSelf = self();
    animation->hide(self(), grid, index, total, [weakSelf] {
        if (const auto sprite = weakSelf.lock()) sprite->close();
    });
}

void YoltSprite::show(const std::shared_ptr<ZembAnimation>& animation, const platform::Point& grid, int index,
                      int total) {
    setX(mOx);
    setY(mOy);
    if (animation) animation->show(self(), grid, index, total);
}

void YoltSprite::change(const std::shared_ptr<ZembAnimation>& animation, const platform::Point& grid) {
    if (animation) animation->change(self(), mOx, mOy, grid);
}

void YoltSprite::pop(double factor, double time, double delay, Callback completion) {
    const double oldPivotX = pivotX();
    const double oldPivotY = pivotY();
    alignPivot();
    // Moving by the pivot change keeps the content in place: at scale 1, pivot 0 becoming 50 moves
    // x from 10 to 60.
    setX(x() + pivotX() - oldPivotX);
    setY(y() + pivotY() - oldPivotY);
    const auto controller = std::make_shared<An>(self());
    controller->setPopFactor(factor);
    controller->setPopAdvanced(time, delay, vovuvuzo::Transitions::EASE_OUT_BOUNCE);
    controller->onPopup = std::move(completion);
    controller->pop();
}

void YoltSprite::popup(Callback middleFunction, double scalePopup, double scaleTime, double delay) {
    // Finishing first makes the start scale the resting scale; otherwise a popup begun mid-peak
    // would settle at the enlarged scale.
    finishRunningPopup();
    perfectAlign();
    const double startScaleX = scaleX();
    const double startScaleY = scaleY();

    // Both steps come from the engine's tween pool and go back as they complete; this sprite lets
    // go of each step before it does.
    const std::weak_ptr<YoltSprite> weakSelf = self();
    // The second step is built first so the first can chain to it; its completion clears the
    // running-step record.
    const auto fall = pooledEffectTween(self(), scaleTime * 0.6, vovuvuzo::Transitions::EASE_OUT_BOUNCE, [weakSelf] {
        if (const auto sprite = weakSelf.lock()) sprite->mPopupTween.reset();
    });
    fall->animate("scaleX", startScaleX);
    fall->animate("scaleY", startScaleY);
    const auto rise = pooledEffectTween(
        self(), scaleTime * 0.08, vovuvuzo::Transitions::EASE_OUT,
        [weakSelf, nextStep = std::weak_ptr<vovuvuzo::Tween>(fall), middleFunction = std::move(middleFunction)] {
            const auto sprite = weakSelf.lock();
            if (!sprite) return;
            sprite->mPopupTween = nextStep;
            if (middleFunction) middleFunction();
        });
    rise->animate("scaleX", startScaleX * scalePopup);
    rise->animate("scaleY", startScaleY * scalePopup);
    // Only the first step waits; the second starts as soon as the first completes through
    // setNextTween. With scaleTime 1 the steps last 0.08 s and 0.6 s.
    rise->setDelay(delay);
    rise->setNextTween(fall);
    engineJuggler().add(rise);
    mPopupTween = rise;
}

// Advances the running step by its own total time, and the step that is running afterwards
// (the second one, or the first again when its delay kept it from completing) as well.
void YoltSprite::finishRunningPopup() {
    const auto running = mPopupTween.lock();
    if (!running) return;
    running->advanceTime(running->totalTime());
    // Locked again, because advancing the first step may have moved the record to the second step
    // or cleared it.
    if (const auto stillRunning = mPopupTween.lock()) stillRunning->advanceTime(stillRunning->totalTime());
}

void YoltSprite::shake(int distance) {
    // Cleared only by the completion of the last step, so repeated calls during a shake are
    // dropped.
    if (mIsShaking) return;
    mIsShaking = true;
    const double startX = x();
    const double startY = y();
    // The steps come from the engine's tween pool and go back as they complete, one after the other.
    const auto makeStep = [this](double time, double toX, double toY, Callback onComplete = nullptr) {
        auto step = pooledEffectTween(self(), time, vovuvuzo::Transitions::LINEAR, std::move(onComplete));
        step->moveTo(toX, toY);
        return step;
    };
    // The chain runs left 0.1 s, then right 0.2 s, then back 0.2 s; from x 100 with distance 20 it
    // visits 80, 120 and 100. Only the first step is added to the juggler.
    const auto back = makeStep(0.2, startX, startY, [weakSelf = std::weak_ptr<YoltSprite>(self())] {
        if (const auto sprite = weakSelf.lock()) sprite->mIsShaking = false;
    });
    const auto right = makeStep(0.2, startX + distance, startY);
    const auto left = makeStep(0.1, startX - distance, startY);
    left->setNextTween(right);
    right->setNextTween(back);
    engineJuggler().add(left);
}

void YoltSprite::traceWhere(double offset) {
    // Any offset of zero or less reports at once; a delayed report is skipped if the sprite is
    // gone by then.
    if (offset > 0) {
        engineJuggler().delayCall([weakSelf = std::weak_ptr<YoltSprite>(self())] {
            if (const auto sprite = weakSelf.lock()) sprite->reportWhere();
        }, offset);
    } else {
        reportWhere();
    }
}

void YoltSprite::reportWhere() const {
    platform::trace(tracetext::joined({"[Where] this:", tracetext::object(this), "visible:",
                                       tracetext::boolean(visible()), "alpha:", tracetext::number(alpha()),
                                       "parent:", tracetext::object(parent()), "scale:", tracetext::number(scaleX()),
                                       "-", tracetext::number(scaleY())}));
    // Without a parent there are no bounds or siblings to list, so the report ends here.
    if (!parent()) {
        platform::trace("null");
        return;
    }
    // Off the stage there are no stage bounds to express: the report says "null" for them.
    std::string bounds = "null";
    if (const vovuvuzo::Stage* onStage = stage()) {
        platform::Rectangle stageBounds;
        bounds = tracetext::rectangle(onStage->getBounds(this, stageBounds));
    }
    platform::trace(tracetext::joined({"[Bounds] ", bounds}));
    std::string children;
    // Every child of the parent, this sprite included, in index order joined by '>'.
    for (int index = 0; index < parent()->numChildren(); ++index) {
        if (index > 0) children += '>';
        children += tracetext::object(parent()->getChildAt(index).get());
    }
    platform::trace("[In parent, Top -> Bottom] " + children);
}

double YoltSprite::alignFactor(std::string_view name) noexcept {
    for (const auto& [alignName, factor] : ALIGN_TO_FACTOR) {
        if (alignName == name) return factor;
    }
    // The NaN carries into the pivot and position in perfectAlign, and into home.
    return std::nan("");
}

void YoltSprite::perfectAlign(std::string_view hAlign, std::string_view vAlign) {
    const auto rectangle = getLogicRect();
    const double oldPivotX = pivotX();
    const double oldPivotY = pivotY();
    // With a logic rectangle (0, 0, 200, 100) and "center" on both axes the pivot becomes (100,
    // 50); an old pivot of (0, 0) and x 10 give x 110, which becomes home.
    setPivotX(rectangle->x + rectangle->width * alignFactor(hAlign));
    setPivotY(rectangle->y + rectangle->height * alignFactor(vAlign));
    setX(x() + pivotX() - oldPivotX);
    setY(y() + pivotY() - oldPivotY);
    mOx = x();
    mOy = y();
}

void YoltSprite::setLogicRect(std::shared_ptr<platform::Rectangle> value) {
    // The stored rectangle is the caller's own object, so later changes to it change later
    // alignments.
    if (value) mLogicRect = std::move(value);
}

void YoltSprite::setLogicRect(const vovuvuzo::DisplayObject& value) {
    auto rectangle = std::make_shared<platform::Rectangle>();
    value.getBounds(&value, *rectangle);
    mLogicRect = std::move(rectangle);
}

std::shared_ptr<platform::Rectangle> YoltSprite::getLogicRect() {
    if (mLogicRect) return mLogicRect;
    auto rectangle = std::make_shared<platform::Rectangle>();
    // Taken again on each call and not stored, so it follows later changes of the content.
    getBounds(this, *rectangle);
    return rectangle;
}

void YoltSprite::testShowRect() {
    engineJuggler().delayCall([weakSelf = std::weak_ptr<YoltSprite>(self())] {
        if (const auto sprite = weakSelf.lock()) sprite->onShowRect();
    }, DEBUG_RECT_DELAY);
}

void YoltSprite::onShowRect() {
    platform::Rectangle bounds;
    getBounds(this, bounds);
    // The engine quad refuses a zero size: such a sprite gets a trace instead of a rectangle.
    if (bounds.width == 0.0 || bounds.height == 0.0) {
        platform::trace("[!][ZembSprite] no area to show: " + tracetext::rectangle(bounds));
        return;
    }
    const auto rectangle = std::make_shared<vovuvuzo::Quad>(bounds.width, bounds.height, DEBUG_RECT_COLOR, true);
    rectangle->setAlpha(DEBUG_RECT_ALPHA);
    // Not touchable, so the debug rectangle does not take the touches that onTouch reacts to.
    rectangle->setTouchable(false);
    addChild(rectangle);
}

void YoltSprite::close() {
    removeFromParent(false);
}

std::shared_ptr<vovuvuzo::DisplayObject> YoltSprite::display() {
    return self();
}

platform::Rectangle YoltSprite::zembBound() {
    platform::Rectangle bounds;
    getBounds(this, bounds);
    // Bounds at x 0 with pivot 50 give x -50: the origin becomes the pivot point.
    bounds.x -= pivotX();
    bounds.y -= pivotY();
    return bounds;
}

std::shared_ptr<YoltSprite> YoltSprite::self() {
    return std::static_pointer_cast<YoltSprite>(shared_from_this());
}

}  // namespace yolt
