#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/TouchPhase.h"
#include "platform/geom/Point.h"

namespace vovuvuzo {

class DisplayObject;
class EventDispatcher;
class TouchEvent;

// One finger (or the mouse pointer, touch 0): its position on the stage now and one update earlier,
// its phase, the display object it hit, its tap count, time stamp, pressure and contact size, and
// the chain of objects from its target up to the top of the tree as it was when the target was
// set. The touch holds its target and chain alive, so an object removed and disposed while it is
// touched stays a valid object for as long as the touch refers to it.
class Touch {
public:
    using BubbleChain = std::vector<std::shared_ptr<EventDispatcher>>;

    explicit Touch(std::int32_t id);
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;
    ~Touch();

    std::int32_t id() const noexcept { return mID; }

    // Position in stage coordinates, NaN until first set. Setting a coordinate moves the current
    // value into the previous one; the first set makes both the new value, so a touch's first
    // movement is zero.
    double globalX() const noexcept { return mGlobalX; }
    void setGlobalX(double value) noexcept;
    double globalY() const noexcept { return mGlobalY; }
    void setGlobalY(double value) noexcept;
    double previousGlobalX() const noexcept { return mPreviousGlobalX; }
    double previousGlobalY() const noexcept { return mPreviousGlobalY; }

    std::int32_t tapCount() const noexcept { return mTapCount; }
    void setTapCount(std::int32_t value) noexcept { mTapCount = value; }
    // One of the TouchPhase names.
    const std::string& phase() const noexcept { return mPhase; }
    void setPhase(std::string_view value) { mPhase.assign(value); }
    // Seconds of the touch processor's clock at the last update, NaN until set.
    double timestamp() const noexcept { return mTimestamp; }
    void setTimestamp(double value) noexcept { mTimestamp = value; }
    double pressure() const noexcept { return mPressure; }
    void setPressure(double value) noexcept { mPressure = value; }
    double width() const noexcept { return mWidth; }
    void setWidth(double value) noexcept { mWidth = value; }
    double height() const noexcept { return mHeight; }
    void setHeight(double value) noexcept { mHeight = value; }

    // The object the touch hit when it began (or hovers over), null when none.
    const std::shared_ptr<DisplayObject>& target() const noexcept { return mTarget; }
    // A different target is stored and the bubble chain rebuilt from it; the same target changes
    // nothing.
    void setTarget(std::shared_ptr<DisplayObject> value);

    // The current and the previous position in the space's local coordinates, and the movement
    // between the two; written into the result and returned.
    platform::Point& getLocation(const DisplayObject& space, platform::Point& result) const;
    platform::Point getLocation(const DisplayObject& space) const;
    platform::Point& getPreviousLocation(const DisplayObject& space, platform::Point& result) const;
    platform::Point getPreviousLocation(const DisplayObject& space) const;
    platform::Point& getMovement(const DisplayObject& space, platform::Point& result) const;
    platform::Point getMovement(const DisplayObject& space) const;

    // True when the object is in the bubble chain: the target or one of the target's ancestors at
    // the time the target was set.
    bool isTouching(const DisplayObject& object) const noexcept;

    // "Touch <id>: globalX=<x>, globalY=<y>, phase=<phase>".
    std::string toString() const;
    // A new touch with the same id, positions, phase, tap count, time stamp, pressure and size,
    // whose target is then set to this touch's target (so it builds its own chain).
    std::shared_ptr<Touch> clone() const;

    // The target, its parent and so on to the top of the tree, as they were when the target was
    // set. Objects not held by a std::shared_ptr cannot be kept and are left out.
    const BubbleChain& bubbleChain() const noexcept { return mBubbleChain; }
    // Delivers the event along the bubble chain; nothing without a target.
    void dispatchEvent(TouchEvent& event) const;

private:
    void updateBubbleChain();

    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    std::int32_t mID;
    double mGlobalX = kUnset;
    double mGlobalY = kUnset;
    double mPreviousGlobalX = kUnset;
    double mPreviousGlobalY = kUnset;
    std::int32_t mTapCount = 0;
    std::string mPhase{TouchPhase::HOVER};
    std::shared_ptr<DisplayObject> mTarget;
    double mTimestamp = kUnset;
    double mPressure = 1.0;
    double mWidth = 1.0;
    double mHeight = 1.0;
    BubbleChain mBubbleChain;
};

// The touches of an event or of the touch processor, in order.
using TouchList = std::vector<std::shared_ptr<Touch>>;

}  // namespace vovuvuzo
