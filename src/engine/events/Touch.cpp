/*
 * Keeps one pointer's state across processing passes. The coordinate setters shift the current
 * values into the previous ones, and setting a new target rebuilds a chain of strong references
 * from the target up through its parents. isTouching checks that chain and dispatchEvent hands it
 * to TouchEvent::dispatch, so both answer for the tree as it stood when the target was set, not as
 * it is now. The location helpers convert the stored stage positions into a display object's local
 * space.
 */
#include "engine/events/Touch.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchEvent.h"
#include "engine/utils/StringUtil.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

Touch::Touch(std::int32_t id) : mID(id) {}

Touch::~Touch() = default;

// NaN marks the first set: a first set of 50 makes previous 50 as well, and a later set of 60 then
// gives previous 50 and current 60.
void Touch::setGlobalX(double value) noexcept {
    mPreviousGlobalX = std::isnan(mGlobalX) ? value : mGlobalX;
    mGlobalX = value;
}

void Touch::setGlobalY(double value) noexcept {
    mPreviousGlobalY = std::isnan(mGlobalY) ? value : mGlobalY;
    mGlobalY = value;
}

// Only a different pointer rebuilds the chain; setting null clears it, since the rebuilding loop
// starts at a null link and adds nothing.
void Touch::setTarget(std::shared_ptr<DisplayObject> value) {
    if (value == mTarget) return;
    mTarget = std::move(value);
    updateBubbleChain();
}

void Touch::updateBubbleChain() {
    // Clearing first reuses the chain's storage, so a hovering touch passing from object to object
    // allocates only while its chains grow deeper than before.
    mBubbleChain.clear();
    for (DisplayObject* link = mTarget.get(); link; link = link->parent()) {
        // weak_from_this gives nothing for an object not owned by a shared_ptr, so such a link is
        // skipped while the walk still goes on to its parent.
        if (std::shared_ptr<EventDispatcher> owned = link->weak_from_this().lock()) {
            mBubbleChain.push_back(std::move(owned));
        }
    }
}

platform::Point& Touch::getLocation(const DisplayObject& space, platform::Point& result) const {
    return space.globalToLocal(platform::Point(mGlobalX, mGlobalY), result);
}

platform::Point Touch::getLocation(const DisplayObject& space) const {
    platform::Point result;
    return getLocation(space, result);
}

platform::Point& Touch::getPreviousLocation(const DisplayObject& space, platform::Point& result) const {
    return space.globalToLocal(platform::Point(mPreviousGlobalX, mPreviousGlobalY), result);
}

platform::Point Touch::getPreviousLocation(const DisplayObject& space) const {
    platform::Point result;
    return getPreviousLocation(space, result);
}

// Both points go through the same space's globalToLocal, so the movement is in local units:
// previous local (10, 10) and current (13, 6) give (3, -4).
platform::Point& Touch::getMovement(const DisplayObject& space, platform::Point& result) const {
    platform::Point previous;
    getPreviousLocation(space, previous);
    getLocation(space, result);
    result.setTo(result.x - previous.x, result.y - previous.y);
    return result;
}

platform::Point Touch::getMovement(const DisplayObject& space) const {
    platform::Point result;
    return getMovement(space, result);
}

// The object is converted to its EventDispatcher base so the address compares equal to the base
// pointers stored in the chain.
bool Touch::isTouching(const DisplayObject& object) const noexcept {
    const EventDispatcher* const wanted = &object;
    return std::any_of(mBubbleChain.begin(), mBubbleChain.end(),
                       [wanted](const std::shared_ptr<EventDispatcher>& link) { return link.get() == wanted; });
}

std::string Touch::toString() const {
    const std::string arguments[] = {std::to_string(mID), platform::numberToString(mGlobalX),
                                     platform::numberToString(mGlobalY), mPhase};
    return formatString("Touch {0}: globalX={1}, globalY={2}, phase={3}", std::span<const std::string>(arguments));
}

// Fields are copied directly rather than through the setters, so the previous positions are kept
// exactly instead of being shifted.
std::shared_ptr<Touch> Touch::clone() const {
    auto copy = std::make_shared<Touch>(mID);
    copy->mGlobalX = mGlobalX;
    copy->mGlobalY = mGlobalY;
    copy->mPreviousGlobalX = mPreviousGlobalX;
    copy->mPreviousGlobalY = mPreviousGlobalY;
    copy->mPhase = mPhase;
    copy->mTapCount = mTapCount;
    copy->mTimestamp = mTimestamp;
    copy->mPressure = mPressure;
    copy->mWidth = mWidth;
    copy->mHeight = mHeight;
    copy->setTarget(mTarget);
    return copy;
}

// The event walks the stored chain, not the target's current ancestors.
void Touch::dispatchEvent(TouchEvent& event) const {
    if (mTarget) event.dispatch(mBubbleChain);
}

}  // namespace vovuvuzo
