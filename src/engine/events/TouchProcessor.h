#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/Touch.h"
#include "engine/events/TouchMarkerPicture.h"
#include "platform/util/LifetimeTracked.h"

namespace platform {
class NativeApplication;
class NativeEvent;
}  // namespace platform

namespace vovuvuzo {

class DisplayObject;
class KeyboardEvent;
class Stage;
class TouchEvent;
class TouchMarker;

// Turns the platform's pointer input into touches and touch events. Native input is only queued
// (`enqueue`); once per frame `advanceTime` works the queue off in processing passes, each taking
// the oldest queued input of every touch id (at most one per id), so that no input is lost and
// each reaches the listeners in its own phase. A pass hit-tests new and hovering touches against
// the root, counts taps, and sends one bubbling "touch" event along the touches' bubble chains,
// first to the objects a hovering pointer has left. On application deactivation every pressed
// touch ends at once. With multitouch simulation on, holding Ctrl (or Command) adds a second,
// mirrored finger to the mouse (Shift moves both in parallel), shown by a touch marker on the stage.
//
// The processor listens for the stage's "keyDown" and "keyUp" and for the application's
// "deactivate" until it is disposed. Main thread only.
class TouchProcessor : public platform::LifetimeTracked {
public:
    using MarkerPictureFactory = std::function<std::unique_ptr<TouchMarkerPicture>()>;

    explicit TouchProcessor(std::shared_ptr<Stage> stage);
    TouchProcessor(const TouchProcessor&) = delete;
    TouchProcessor& operator=(const TouchProcessor&) = delete;
    virtual ~TouchProcessor();

    // Stops listening for keys and deactivation, and removes and disposes the touch marker.
    void dispose();

    // Advances the processor's clock, forgets taps older than the multitap time and runs processing
    // passes until the queue is empty. A frame without input sends no event and leaves the phases.
    void advanceTime(double passedTime);
    // Queues one input: the touch id (0 for the mouse), the phase, the position in stage
    // coordinates, pressure and contact size. While Ctrl is held with simulation on, mouse input
    // also queues the mock finger (touch 1) at the mirrored position.
    void enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY, double pressure = 1.0,
                 double width = 1.0, double height = 1.0);
    // Queues a hover of the mouse just outside the nearest stage edge (ties go left, right, top,
    // bottom), so that the objects under it learn that the pointer has left them. Nothing unless the
    // mouse touch hovers.
    void enqueueMouseLeftStage();
    // Ends every pressed touch and delivers them at once in one event (hovering touches are
    // hit-tested again in it), then forgets every touch and drops the queued input. The application's
    // deactivation calls it.
    void cancelTouches();

    // True while a touch marker exists. Turning it on adds an invisible marker to the stage as its
    // topmost child; turning it off removes and disposes it.
    bool simulateMultitouch() const noexcept { return mTouchMarker != nullptr; }
    void setSimulateMultitouch(bool value);
    // Makes the picture of the next touch marker; without a factory the markers draw nothing.
    void setMarkerPictureFactory(MarkerPictureFactory factory) { mMarkerPictureFactory = std::move(factory); }

    // Seconds within which a following tap continues the tap count.
    double multitapTime() const noexcept { return mMultitapTime; }
    void setMultitapTime(double value) noexcept { mMultitapTime = value; }
    // Points within which a following tap continues the tap count.
    double multitapDistance() const noexcept { return mMultitapDistance; }
    void setMultitapDistance(double value) noexcept { mMultitapDistance = value; }
    // The object touches are hit-tested against; the stage at first. Null hits nothing.
    const std::shared_ptr<DisplayObject>& root() const noexcept { return mRoot; }
    void setRoot(std::shared_ptr<DisplayObject> value) noexcept { mRoot = std::move(value); }
    const std::shared_ptr<Stage>& stage() const noexcept { return mStage; }
    int numCurrentTouches() const noexcept { return static_cast<int>(mCurrentTouches->size()); }

protected:
    // One pass: hit-tests the hovering and beginning touches of the list, then sends one "touch"
    // event holding every current touch, first along the old chains of hovering touches whose target
    // changed, then along each touch's chain.
    virtual void processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown);

private:
    struct QueuedInput {
        std::int32_t id;
        std::string phase;
        double globalX;
        double globalY;
        double pressure;
        double width;
        double height;
    };

    // A hovering touch's target and chain before the pass hit-tested it again.
    struct HoverRecord {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<DisplayObject> target;
        Touch::BubbleChain bubbleChain;
    };

    void runPass();
    // The newest entry of the queue, without the marker handling of enqueue.
    void queueInput(std::int32_t id, std::string_view phase, double globalX, double globalY, double pressure = 1.0,
                    double width = 1.0, double height = 1.0);
    bool hasQueuedInput() const noexcept { return mQueueHead < mQueue.size(); }
    QueuedInput takeOldestInput();
    void clearQueue() noexcept;

    std::shared_ptr<Touch> createOrUpdateTouch(const QueuedInput& input);
    void updateTapCount(Touch& touch);
    void addCurrentTouch(const std::shared_ptr<Touch>& touch);
    std::shared_ptr<Touch> getCurrentTouch(std::int32_t id) const noexcept;
    static bool containsTouchWithID(const TouchList& touches, std::int32_t id) noexcept;
    std::shared_ptr<DisplayObject> hitTestRoot(const Touch& touch) const;

    // The event of a pass: the previous pass's event when nobody kept it, else a new one.
    std::shared_ptr<TouchEvent> takeTouchEvent(bool shiftDown, bool ctrlDown);
    void recycleTouchEvent(std::shared_ptr<TouchEvent> event);

    void onKey(KeyboardEvent& event);
    void monitorInterruptions(bool enable);
    void onInterruption(platform::NativeEvent& event);

    std::shared_ptr<Stage> mStage;
    std::shared_ptr<DisplayObject> mRoot;
    double mElapsedTime = 0.0;
    std::shared_ptr<TouchMarker> mTouchMarker;
    MarkerPictureFactory mMarkerPictureFactory;
    TouchList mLastTaps;
    bool mShiftDown = false;
    bool mCtrlDown = false;
    double mMultitapTime = 0.3;
    double mMultitapDistance = 25.0;
    // Oldest first; entries before mQueueHead are taken. The storage is kept between frames.
    std::vector<QueuedInput> mQueue;
    std::size_t mQueueHead = 0;
    // Shared with the events of the passes, which hold every current touch.
    std::shared_ptr<TouchList> mCurrentTouches;
    TouchList mUpdatedTouches;
    // Kept between passes for their storage; a nested pass (from a listener) makes its own.
    std::vector<HoverRecord> mSpareHoverRecords;
    std::shared_ptr<TouchEvent> mSpareEvent;
    std::weak_ptr<platform::NativeApplication> mApplication;
};

}  // namespace vovuvuzo
