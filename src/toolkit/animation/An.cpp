/*
 * Animates one display object between numbered or named positions, using Tweens on the engine
 * juggler. Each AnPosiObject holds an origin point and move settings per kind (show, hide, change,
 * pop). The set* methods edit the position added last, while show, hide, changePosi, changeTo and
 * pop choose a position and launch tweens from its settings. Each launched tween is tracked weakly
 * in mRunTweens and leaves it on completion, so busy() reports running animations and stop()
 * drives them to their end. A new animation is refused while one runs unless mCanBreak allows it.
 */
#include "toolkit/animation/An.h"

#include <cmath>
#include <utility>

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/display/DisplayObject.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"
#include "toolkit/animation/ZembGrammar.h"
#include "toolkit/display/YoltSprite.h"
#include "toolkit/utils/EngineJuggler.h"
#include "toolkit/utils/TraceText.h"

namespace yolt {

namespace {

void callIfSet(const An::Callback& callback) {
    if (callback) callback();
}

// Passed to launch as a plain function pointer, so the completion callbacks are read from the An
// when the tween ends, not when it starts.
void showOrHideDone(An& an) {
    callIfSet(an.onComplete);
    callIfSet(an.onComplete2);
    callIfSet(an.onComplete3);
}

// Runs when the rising first step of a pop ends, that is, at the largest scale.
void popPeakReached(An& an) {
    callIfSet(an.onPopup);
}

void moveDone(An& an) {
    callIfSet(an.onComplete);
}

}  // namespace

bool An::verbose() noexcept {
    return ZembGrammar::verbose();
}

// The sprite is kept only weakly (mSprite is locked and checked for expiry elsewhere), so
// animations stop acting once the object is gone.
An::An(std::shared_ptr<vovuvuzo::DisplayObject> sprite, double x, double y) : mSprite(sprite) {
    if (!sprite) throw platform::ArgumentError("");
    // NaN in either coordinate means the object's current place.
    if (std::isnan(x) || std::isnan(y)) {
        x = sprite->x();
        y = sprite->y();
    }
    // The first position is the default one. It becomes both the running position and the one the
    // set* methods edit, and it gets a linear change of 0.2 s.
    addPosi(x, y, POSI_DEFAULT);
    mRunPosi = mPosiArr.front();
    mSettingPosi = mPosiArr.front();
    setChangeAdvanced(0.2, 0.0, vovuvuzo::Transitions::LINEAR);
}

int An::addPosi(double x, double y, std::string_view name) {
    // Only the default position starts blank; every other one clones the first and so inherits its
    // move settings. For example, addPosi(10, 20, "b") copies the default's change setting and
    // only moves the origin.
    auto position = name == POSI_DEFAULT ? std::make_shared<AnPosiObject>() : mPosiArr.front()->clone();
    // NaN in either coordinate keeps the cloned or default origin.
    if (!std::isnan(x) && !std::isnan(y)) {
        position->originPointX = x;
        position->originPointY = y;
    }
    mPosiArr.push_back(position);
    mSettingPosi = position;
    // An empty name leaves the position reachable only by index, and a repeated name points to the
    // newest position.
    if (!name.empty()) mNameIndexOfPosiArr.insert_or_assign(std::string(name), position);
    return static_cast<int>(mPosiArr.size()) - 1;
}

void An::setShowFrom(double x, double y, int fade) {
    // Each setter changes mSettingPosi, the position added most recently.
    mSettingPosi->setSpot(SHOW, x, y);
    mSettingPosi->setFade(SHOW, fade);
}

void An::setShowFade(int fade) {
    mSettingPosi->setFade(SHOW, fade);
}

void An::setShowScale(double scaleX, double scaleY) {
    mSettingPosi->setScale(SHOW, scaleX, scaleY);
}

void An::setShowAdvanced(double time, double delay, std::string_view transition) {
    mSettingPosi->setAdvanced(SHOW, time, delay, transition);
}

void An::setHideTo(double x, double y, int fade) {
    mSettingPosi->setSpot(HIDE, x, y);
    mSettingPosi->setFade(HIDE, fade);
}

void An::setHideFade(int fade) {
    mSettingPosi->setFade(HIDE, fade);
}

void An::setHideScale(double scaleX, double scaleY) {
    mSettingPosi->setScale(HIDE, scaleX, scaleY);
}

void An::setHideAdvanced(double time, double delay, std::string_view transition) {
    mSettingPosi->setAdvanced(HIDE, time, delay, transition);
}

void An::setChangeAdvanced(double time, double delay, std::string_view transition) {
    mSettingPosi->setAdvanced(CHANGE, time, delay, transition);
}

void An::setPopFactor(double factor) {
    mSettingPosi->setPop(POP, factor);
}

void An::setPopAdvanced(double time, double delay, std::string_view transition) {
    mSettingPosi->setAdvanced(POP, time, delay, transition);
}

void An::stop() {
    // Expired entries go first, so the snapshot holds only live tweens.
    pruneCompleted();
    // A snapshot: completing a tween removes it from the list, and a completed first step of a
    // pop puts its second step on the juggler; each tween of the snapshot is advanced once.
    std::vector<std::shared_ptr<vovuvuzo::Tween>> running;
    running.reserve(mRunTweens.size());
    for (const auto& entry : mRunTweens) {
        if (auto tween = entry.lock()) running.push_back(std::move(tween));
    }
    for (std::size_t index = 0; index < running.size(); ++index) {
        vovuvuzo::Tween& tween = *running[index];
        if (verbose()) traceStop(tween, index + 1, running.size());
        // Advancing by the full total time drives the tween to its end, which fires its callbacks
        // and removes its entry through kickTween.
        tween.advanceTime(tween.totalTime());
    }
    // Leaves the list empty, whatever the callbacks added during the loop.
    mRunTweens.clear();
}

void An::traceStop(const vovuvuzo::Tween& tween, std::size_t number, std::size_t count) const {
    platform::trace(tracetext::joined({"[An] stop an AN:", std::to_string(number), "/", std::to_string(count),
                                       "at time:", tracetext::number(tween.currentTime()), "/",
                                       tracetext::number(tween.totalTime())}));
}

bool An::busy() noexcept {
    // Expired entries are tweens that were let go without completing, so they no longer count as
    // running.
    pruneCompleted();
    return !mRunTweens.empty();
}

void An::pruneCompleted() noexcept {
    std::erase_if(mRunTweens, [](const std::weak_ptr<vovuvuzo::Tween>& entry) { return entry.expired(); });
}

bool An::beginAnimation() {
    // Refuses only when something runs and breaking in is not allowed; otherwise the running
    // tweens are finished first, so they cannot fight the new one over the same properties.
    if (busy() && !mCanBreak) return false;
    stop();
    return true;
}

void An::selectPosition(const platform::Value& posiIndexOrName) {
    if (posiIndexOrName.isNumber()) {
        const double number = posiIndexOrName.toNumber();
        // A fractional number is ignored and the running position stays; an integer out of range
        // falls back to the default. For example, with three positions, 1.5 keeps the current one
        // and 7 selects position 0. Values that are neither numbers nor strings keep it too.
        if (std::trunc(number) != number) return;
        const bool inRange = number >= 0 && number < static_cast<double>(mPosiArr.size());
        mRunPosi = inRange ? mPosiArr[static_cast<std::size_t>(number)] : mPosiArr.front();
    } else if (posiIndexOrName.isString()) {
        const auto found = mNameIndexOfPosiArr.find(posiIndexOrName.asString());
        // An unknown name selects the default position.
        mRunPosi = found != mNameIndexOfPosiArr.end() ? found->second : mPosiArr.front();
    }
}

MoveObject* An::showOrHideSettings(std::string_view kind, std::string_view fallbackKind) const {
    // If the position has no settings of the asked kind, the opposite kind is used, so a position
    // with only hide settings can still show.
    if (MoveObject* move = mRunPosi->getMove(kind, false)) return move;
    return mRunPosi->getMove(fallbackKind, false);
}

void An::show(const platform::Value& posiIndexOrName) {
    if (!beginAnimation()) return;
    selectPosition(posiIndexOrName);
    const MoveObject* move = showOrHideSettings(SHOW, HIDE);
    const auto object = sprite();
    if (move && object) runShow(*object, *move);
}

void An::hide(const platform::Value& posiIndexOrName) {
    if (!beginAnimation()) return;
    selectPosition(posiIndexOrName);
    const MoveObject* move = showOrHideSettings(HIDE, SHOW);
    const auto object = sprite();
    if (move && object) runHide(*object, *move);
}

void An::runShow(vovuvuzo::DisplayObject& object, const MoveObject& move) {
    const auto tween = makeTween(move.time, move.transition);
    tween->setDelay(move.delay);
    // The object jumps to the show's starting spot, alpha or scale, and then tweens back to the
    // origin, full alpha and scale 1.
    if (move.hadSetMove) {
        object.setX(move.pointX);
        object.setY(move.pointY);
        tween->moveTo(mRunPosi->originPointX, mRunPosi->originPointY);
    }
    if (move.hadSetFade) {
        object.setAlpha(move.fade);
        tween->fadeTo(1.0);
    }
    if (move.hadSetScale) {
        // The pivot moves to the centre first so that scaling grows from the middle.
        spToPivot(object, object.width() * 0.5, object.height() * 0.5);
        object.setScaleX(move.minScaleX);
        object.setScaleY(move.minScaleY);
        tween->scaleTo(1.0);
    }
    launch(tween, showOrHideDone);
}

// The mirror of runShow, without the delay.
void An::runHide(vovuvuzo::DisplayObject& object, const MoveObject& move) {
    const auto tween = makeTween(move.time, move.transition);
    if (move.hadSetMove) {
        object.setX(mRunPosi->originPointX);
        object.setY(mRunPosi->originPointY);
        tween->moveTo(move.pointX, move.pointY);
    }
    if (move.hadSetFade) {
        object.setAlpha(1.0);
        tween->fadeTo(move.fade);
    }
    if (move.hadSetScale) {
        spToPivot(object, object.width() * 0.5, object.height() * 0.5);
        object.setScaleX(1.0);
        object.setScaleY(1.0);
        // Each axis is animated on its own, because the hide scales may differ per axis while
        // scaleTo takes a single value.
        tween->animate("scaleX", move.minScaleX);
        tween->animate("scaleY", move.minScaleY);
    }
    launch(tween, showOrHideDone);
}

void An::changePosi(const platform::Value& posiIndexOrName) {
    if (!beginAnimation()) return;
    selectPosition(posiIndexOrName);
    // The change settings used come from the position just selected.
    runMove(mRunPosi->originPointX, mRunPosi->originPointY);
}

void An::changeTo(double x, double y) {
    if (!beginAnimation()) return;
    // The running position stays; only its change settings are used to reach the given point.
    runMove(x, y);
}

void An::runMove(double x, double y) {
    const MoveObject* move = mRunPosi->getMove(CHANGE, false);
    // Nothing starts without change settings or once the sprite is gone.
    if (!move || mSprite.expired()) return;
    const auto tween = makeTween(move->time, move->transition);
    tween->setDelay(move->delay);
    tween->moveTo(x, y);
    launch(tween, moveDone);
}

void An::pop(const platform::Value& posiIndexOrName) {
    if (!beginAnimation()) return;
    selectPosition(posiIndexOrName);
    const MoveObject* move = mRunPosi->getMove(POP, false);
    const auto object = sprite();
    if (!move || !object) return;

    // A pop spends a quarter of its time rising linearly to popFactor and three quarters falling
    // back to scale 1 with the set transition. For example, a time of 0.4 gives 0.1 s up and 0.3 s
    // down.
    const auto rise = makeTween(move->time * 0.25, vovuvuzo::Transitions::LINEAR);
    rise->setDelay(move->delay);
    // Without a set pop factor the rise only waits, and the fall still scales to 1.
    if (move->hadSetPop) {
        object->setX(mRunPosi->originPointX);
        object->setY(mRunPosi->originPointY);
        rise->scaleTo(move->popFactor);
    }
    const auto fall = makeTween(move->time * 0.75, move->transition);
    fall->scaleTo(1.0);
    // The fall follows the rise instead of going onto the juggler itself, hence addToJuggler false
    // below. It is still tracked, so busy() stays true until it ends.
    rise->setNextTween(fall);
    launch(rise, popPeakReached);
    launch(fall, moveDone, false);
}

std::shared_ptr<vovuvuzo::Tween> An::makeTween(double time, std::string_view transition) const {
    return std::make_shared<vovuvuzo::Tween>(mSprite.lock(), time, transition);
}

void An::launch(const std::shared_ptr<vovuvuzo::Tween>& tween, void (*callbacks)(An&), bool addToJuggler) {
    // The closure keeps the An alive until the tween completes, so the An must be owned by a
    // shared_ptr, as shared_from_this requires. It finds its entry by the raw tween pointer, since
    // capturing the tween's own shared_ptr would make the tween own itself.
    tween->setOnComplete([self = shared_from_this(), key = tween.get(), callbacks] {
        // The tween leaves the list after the callbacks, even when one of them throws.
        struct LeaveList {
            An& an;
            const vovuvuzo::Tween* tween;
            ~LeaveList() { an.kickTween(tween); }
        } leave{*self, key};
        callbacks(*self);
    });
    if (addToJuggler) engineJuggler().add(tween);
    // The list holds weak references only, and an entry expires once whatever holds the tween lets
    // it go.
    mRunTweens.push_back(tween);
}

void An::kickTween(const vovuvuzo::Tween* tween) noexcept {
    for (auto entry = mRunTweens.begin(); entry != mRunTweens.end(); ++entry) {
        // Removes only the first matching entry; expired entries lock to null and never match.
        if (entry->lock().get() == tween) {
            mRunTweens.erase(entry);
            return;
        }
    }
}

void An::spToPivot(vovuvuzo::DisplayObject& object, double pivotX, double pivotY) {
    // Changing the pivot alone would shift the drawn object by the pivot difference, so x and y
    // move by the same amount; at scale 1, a pivot going from 0 to 50 adds 50 to x.
    const double dx = pivotX - object.pivotX();
    const double dy = pivotY - object.pivotY();
    object.setPivotX(pivotX);
    object.setPivotY(pivotY);
    object.setX(object.x() + dx);
    object.setY(object.y() + dy);
    // A YoltSprite's zemb coordinates get the same shift, keeping them in step with x and y.
    if (auto* sprite = dynamic_cast<YoltSprite*>(&object)) {
        sprite->setZembX(sprite->zembX() + dx);
        sprite->setZembY(sprite->zembY() + dy);
    }
}

}  // namespace yolt
