#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/Touch.h"

namespace vovuvuzo {

class DisplayObject;
class EventDispatcher;

// The bubbling "touch" event the touch processor sends once per processing pass. Its data is the
// list of touches (kept by reference, not copied); it carries the Shift and Ctrl states and the
// newest time stamp of the touches, and answers which touches concern a display object. It is
// delivered along the bubble chains of its touches, and every object receives it at most once,
// however many chains it lies on. The objects it reached are held alive while the event lives.
class TouchEvent : public Event {
public:
    static constexpr std::string_view TOUCH = "touch";

    // Raises TypeError for a null list or a null touch in it.
    TouchEvent(std::string_view type, std::shared_ptr<TouchList> touches, bool shiftKey = false, bool ctrlKey = false,
               bool bubbles = true);
    TouchEvent(std::string_view type, TouchList touches, bool shiftKey = false, bool ctrlKey = false,
               bool bubbles = true);

    // A copy of the touches list.
    TouchList touches() const { return *mTouches; }
    // The largest time stamp of the touches, -1 when there are none.
    double timestamp() const noexcept { return mTimestamp; }
    bool shiftKey() const noexcept { return mShiftKey; }
    bool ctrlKey() const noexcept { return mCtrlKey; }

    // Appends to the result, in list order, the touches whose bubble chain holds the target and
    // whose phase is the given one (any phase when it is empty); returns the result.
    TouchList& getTouches(const DisplayObject& target, std::string_view phase, TouchList& result) const;
    TouchList getTouches(const DisplayObject& target, std::string_view phase = {}) const;
    // The first such touch, or with an id of 0 or more the first such touch with that id; null
    // when there is none.
    std::shared_ptr<Touch> getTouch(const DisplayObject& target, std::string_view phase = {},
                                    std::int32_t id = -1) const;
    // True when a touch on the target is in a phase other than "ended" (hovering counts).
    bool interactsWith(const DisplayObject& target) const noexcept;

    // Delivers the event along the chain (only to its first object when the event does not bubble),
    // skipping objects that already received it and ending where a listener stopped propagation.
    // The stop flags are never cleared, so after a stop each later chain reaches only its first
    // object not yet visited. The target is the chain's first object meanwhile.
    void dispatch(const Touch::BubbleChain& chain);

    std::string_view className() const noexcept override { return "TouchEvent"; }

private:
    // The touch processor reuses its event for the next pass when no one else holds it.
    friend class TouchProcessor;

    static std::shared_ptr<TouchList> checked(std::shared_ptr<TouchList> touches);
    bool wasVisited(const EventDispatcher& object) const noexcept;
    void updateTimestamp() noexcept;
    // Releases the visited objects and clears target and stop flags.
    void recycle();
    // Takes the key states and the newest time stamp of the touches as they are now.
    void restart(bool shiftKey, bool ctrlKey) noexcept;

    bool mShiftKey;
    bool mCtrlKey;
    double mTimestamp = -1.0;
    std::vector<std::shared_ptr<EventDispatcher>> mVisitedObjects;
    std::shared_ptr<TouchList> mTouches;
};

}  // namespace vovuvuzo
