/*
 * Turns queued pointer input into touch events on the stage: enqueue records raw input,
 * advanceTime runs passes until the queue is empty, and each pass updates one touch per id,
 * hit-tests beginning and hovering touches and sends one TouchEvent along their bubble chains. It
 * listens on the stage for Shift and Ctrl or the command key to simulate a second finger mirrored
 * by a TouchMarker, and on the native application's deactivate event to cancel pressed touches.
 * Touches, tap records, hover records and the event itself persist between passes and are reused.
 */
#include "engine/events/TouchProcessor.h"

#include <algorithm>
#include <utility>

#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchMarker.h"
#include "engine/events/TouchPhase.h"
#include "platform/app/NativeApplication.h"
#include "platform/geom/Point.h"
#include "platform/util/NativeEvent.h"
#include "platform/util/NativeEventDispatcher.h"

namespace vovuvuzo {

namespace {

// Key codes of the platform's keyboard events.
constexpr std::uint32_t kCommandKey = 15;
constexpr std::uint32_t kShiftKey = 16;
constexpr std::uint32_t kControlKey = 17;

// The simulated second finger.
constexpr std::int32_t kMouseID = 0;
// The mirrored finger's touch id; the mouse is touch 0.
constexpr std::int32_t kMockFingerID = 1;

// Hover and ended are the phases not counted as pressed, which decides which touches cancelTouches
// ends.
bool isPressed(std::string_view phase) noexcept {
    return phase == TouchPhase::BEGAN || phase == TouchPhase::MOVED || phase == TouchPhase::STATIONARY;
}

}  // namespace

// Hit testing starts from mRoot, which begins as the stage itself. The key listeners are
// registered by object and method so dispose can remove them with the same arguments.
TouchProcessor::TouchProcessor(std::shared_ptr<Stage> stage)
    : mStage(std::move(stage)), mRoot(mStage), mCurrentTouches(std::make_shared<TouchList>()) {
    mStage->addEventListener(KeyboardEvent::KEY_DOWN, this, &TouchProcessor::onKey);
    mStage->addEventListener(KeyboardEvent::KEY_UP, this, &TouchProcessor::onKey);
    monitorInterruptions(true);
}

TouchProcessor::~TouchProcessor() = default;

// The same object-and-method forms as in the constructor produce equal listeners, so these
// removals match the ones added there.
void TouchProcessor::dispose() {
    monitorInterruptions(false);
    mStage->removeEventListener(KeyboardEvent::KEY_DOWN, this, &TouchProcessor::onKey);
    mStage->removeEventListener(KeyboardEvent::KEY_UP, this, &TouchProcessor::onKey);
    // The marker leaves the stage as well, so that the stage never draws a disposed marker.
    if (mTouchMarker) std::exchange(mTouchMarker, nullptr)->removeFromParent(true);
}

// Tap records older than mMultitapTime are dropped before the passes run: with a multitap time of
// 0.3, a tap stamped 1.0 goes once the elapsed time passes 1.3.
void TouchProcessor::advanceTime(double passedTime) {
    mElapsedTime += passedTime;
    mUpdatedTouches.clear();
    std::erase_if(mLastTaps, [this](const std::shared_ptr<Touch>& tap) {
        return mElapsedTime - tap->timestamp() > mMultitapTime;
    });
    while (hasQueuedInput()) runPass();
}

// Touches that began or moved in an earlier pass become stationary first, so a touch with no new
// input in this pass is reported as stationary rather than moving again.
void TouchProcessor::runPass() {
    for (const std::shared_ptr<Touch>& touch : *mCurrentTouches) {
        if (touch->phase() == TouchPhase::BEGAN || touch->phase() == TouchPhase::MOVED) {
            touch->setPhase(TouchPhase::STATIONARY);
        }
    }
    // At most one input per id, oldest first: the pass ends at the first id it has already taken.
    while (hasQueuedInput() && !containsTouchWithID(mUpdatedTouches, mQueue[mQueueHead].id)) {
        // A queue of mouse moved, finger 1 began, mouse moved splits into two passes: the first
        // takes the first two inputs, the second the last mouse move.
        mUpdatedTouches.push_back(createOrUpdateTouch(takeOldestInput()));
    }
    // Only the touches updated in this pass are processed, while the event's data remains the
    // whole current list.
    processTouches(mUpdatedTouches, mShiftDown, mCtrlDown);
    // Ended touches leave the current list only after their event was sent, so listeners still see
    // them in this pass; a later input with the same id starts a new touch.
    std::erase_if(*mCurrentTouches,
                  [](const std::shared_ptr<Touch>& touch) { return touch->phase() == TouchPhase::ENDED; });
    mUpdatedTouches.clear();
}

// Before hit testing, each hovering touch's old target and chain are copied into a record; when
// the hit object then changes, the old chain is sent the event as well, so the objects the pointer
// left receive it too.
void TouchProcessor::processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown) {
    std::shared_ptr<TouchEvent> event = takeTouchEvent(shiftDown, ctrlDown);
    // The record vector is borrowed from mSpareHoverRecords and handed back with its entries
    // cleared, keeping its capacity across passes; the release runs on exceptions as well.
    std::vector<HoverRecord> hovering = std::move(mSpareHoverRecords);
    std::size_t hoveringCount = 0;
    const auto releaseHoverRecords = [&] {
        for (std::size_t i = 0; i < hoveringCount; ++i) {
            hovering[i].touch.reset();
            hovering[i].target.reset();
            hovering[i].bubbleChain.clear();
        }
        mSpareHoverRecords = std::move(hovering);
    };
    try {
        for (const std::shared_ptr<Touch>& touch : touches) {
            const bool hovers = touch->phase() == TouchPhase::HOVER;
            if (hovers && touch->target()) {
                // The vector grows by one only when every existing record is in use.
                if (hoveringCount == hovering.size()) hovering.emplace_back();
                HoverRecord& record = hovering[hoveringCount++];
                record.touch = touch;
                record.target = touch->target();
                record.bubbleChain.assign(touch->bubbleChain().begin(), touch->bubbleChain().end());
            }
            // Only hovering and beginning touches get a new target; moved, stationary and ended
            // touches keep the object hit when they began, so a drag keeps reaching that object.
            if (hovers || touch->phase() == TouchPhase::BEGAN) touch->setTarget(hitTestRoot(*touch));
        }
        // Listeners may change the touch lists: they are read by index, each touch held while used.
        for (std::size_t i = 0; i < hoveringCount; ++i) {
            // Old chains get the event before any new chain; since the event skips visited
            // objects, an ancestor shared by the old and new chains hears it once.
            if (hovering[i].touch->target() != hovering[i].target) event->dispatch(hovering[i].bubbleChain);
        }
        for (std::size_t i = 0; i < touches.size(); ++i) {
            const std::shared_ptr<Touch> touch = touches[i];
            touch->dispatchEvent(*event);
        }
    } catch (...) {
        releaseHoverRecords();
        throw;
    }
    releaseHoverRecords();
    // The event returns to the spare slot only after a normal finish; after an exception it is not
    // kept.
    recycleTouchEvent(std::move(event));
}

std::shared_ptr<TouchEvent> TouchProcessor::takeTouchEvent(bool shiftDown, bool ctrlDown) {
    // A new event's data is mCurrentTouches, the list every pass updates in place.
    if (!mSpareEvent) return std::make_shared<TouchEvent>(TouchEvent::TOUCH, mCurrentTouches, shiftDown, ctrlDown);
    std::shared_ptr<TouchEvent> event = std::move(mSpareEvent);
    event->restart(shiftDown, ctrlDown);
    return event;
}

void TouchProcessor::recycleTouchEvent(std::shared_ptr<TouchEvent> event) {
    // A listener that kept the event keeps it as it is; the next pass makes a new one.
    if (event.use_count() > 1) return;
    event->recycle();
    mSpareEvent = std::move(event);
}

void TouchProcessor::enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY,
                             double pressure, double width, double height) {
    queueInput(touchID, phase, globalX, globalY, pressure, width, height);
    // With Ctrl held and a marker present, each mouse input also moves the markers and queues a
    // matching input for the mock finger at the mirrored position, right behind the mouse input.
    if (mCtrlDown && mTouchMarker && touchID == kMouseID) {
        mTouchMarker->moveMarker(globalX, globalY, mShiftDown);
        queueInput(kMockFingerID, phase, mTouchMarker->mockX(), mTouchMarker->mockY());
    }
}

// Example: on an 800 x 600 stage a mouse at (790, 300) is 790 from the left, 10 from the right and
// 300 from top and bottom; right is nearest, so a hover is queued at (801, 300). Ties prefer left,
// then right, then top. Only a hovering mouse is moved off the stage.
void TouchProcessor::enqueueMouseLeftStage() {
    const std::shared_ptr<Touch> mouse = getCurrentTouch(kMouseID);
    if (!mouse || mouse->phase() != TouchPhase::HOVER) return;
    const double x = mouse->globalX();
    const double y = mouse->globalY();
    const double stageWidth = mStage->stageWidth();
    const double stageHeight = mStage->stageHeight();
    const double left = x;
    const double right = stageWidth - x;
    const double top = y;
    const double bottom = stageHeight - y;
    const double nearest = std::min({left, right, top, bottom});
    platform::Point exit(x, y);
    if (nearest == left) {
        exit.x = -1;
    } else if (nearest == right) {
        exit.x = stageWidth + 1;
    } else if (nearest == top) {
        exit.y = -1;
    } else {
        exit.y = stageHeight + 1;
    }
    enqueue(kMouseID, TouchPhase::HOVER, exit.x, exit.y);
}

// Pressed touches become ended and are sent once more, hovering ones go out unchanged; then every
// touch and all pending input are dropped, while the tap records in mLastTaps remain.
void TouchProcessor::cancelTouches() {
    if (!mCurrentTouches->empty()) {
        for (const std::shared_ptr<Touch>& touch : *mCurrentTouches) {
            if (isPressed(touch->phase())) touch->setPhase(TouchPhase::ENDED);
        }
        processTouches(*mCurrentTouches, mShiftDown, mCtrlDown);
    }
    mCurrentTouches->clear();
    clearQueue();
}

// The marker is added hidden and onKey shows it while Ctrl is down; the factory, when set,
// supplies its picture, otherwise the markers are empty sprites.
void TouchProcessor::setSimulateMultitouch(bool value) {
    if (value == simulateMultitouch()) return;
    if (value) {
        auto marker = std::make_shared<TouchMarker>(mMarkerPictureFactory ? mMarkerPictureFactory() : nullptr);
        marker->setVisible(false);
        mStage->addChild(marker);
        mTouchMarker = std::move(marker);
    } else {
        std::exchange(mTouchMarker, nullptr)->removeFromParent(true);
    }
}

void TouchProcessor::queueInput(std::int32_t id, std::string_view phase, double globalX, double globalY,
                                double pressure, double width, double height) {
    mQueue.push_back({id, std::string(phase), globalX, globalY, pressure, width, height});
}

// Taking the last input clears the queue and resets the head, so the vector's storage is reused
// from the start rather than growing behind an advancing head.
TouchProcessor::QueuedInput TouchProcessor::takeOldestInput() {
    QueuedInput input = std::move(mQueue[mQueueHead++]);
    if (!hasQueuedInput()) clearQueue();
    return input;
}

void TouchProcessor::clearQueue() noexcept {
    mQueue.clear();
    mQueueHead = 0;
}

// An unknown id makes a new touch added to the current list. Positions go through the setters so
// the previous ones shift, and the time stamp is the processor's elapsed time.
std::shared_ptr<Touch> TouchProcessor::createOrUpdateTouch(const QueuedInput& input) {
    std::shared_ptr<Touch> touch = getCurrentTouch(input.id);
    if (!touch) {
        touch = std::make_shared<Touch>(input.id);
        addCurrentTouch(touch);
    }
    touch->setGlobalX(input.globalX);
    touch->setGlobalY(input.globalY);
    touch->setPhase(input.phase);
    touch->setTimestamp(mElapsedTime);
    touch->setPressure(input.pressure);
    touch->setWidth(input.width);
    touch->setHeight(input.height);
    if (input.phase == TouchPhase::BEGAN) updateTapCount(*touch);
    return touch;
}

// A begin within mMultitapDistance of a remembered tap continues its count: with distance 10, a
// begin offset by (3.6, 4.8) gives 36, not above 100, so the count becomes that tap's count plus
// one. The matched record is replaced by a clone of this touch, so later changes to the live touch
// do not move the record.
void TouchProcessor::updateTapCount(Touch& touch) {
    const double limit = mMultitapDistance * mMultitapDistance;
    const auto nearby = std::find_if(mLastTaps.begin(), mLastTaps.end(), [&](const std::shared_ptr<Touch>& tap) {
        const double dx = tap->globalX() - touch.globalX();
        const double dy = tap->globalY() - touch.globalY();
        return dx * dx + dy * dy <= limit;
    });
    if (nearby == mLastTaps.end()) {
        touch.setTapCount(1);
    } else {
        touch.setTapCount((*nearby)->tapCount() + 1);
        mLastTaps.erase(nearby);
    }
    mLastTaps.push_back(touch.clone());
}

void TouchProcessor::addCurrentTouch(const std::shared_ptr<Touch>& touch) {
    // Removing any touch with the same id first keeps each id at most once in the list.
    std::erase_if(*mCurrentTouches, [&](const std::shared_ptr<Touch>& each) { return each->id() == touch->id(); });
    mCurrentTouches->push_back(touch);
}

std::shared_ptr<Touch> TouchProcessor::getCurrentTouch(std::int32_t id) const noexcept {
    const auto found = std::find_if(mCurrentTouches->begin(), mCurrentTouches->end(),
                                    [id](const std::shared_ptr<Touch>& touch) { return touch->id() == id; });
    return found == mCurrentTouches->end() ? nullptr : *found;
}

bool TouchProcessor::containsTouchWithID(const TouchList& touches, std::int32_t id) noexcept {
    return std::any_of(touches.begin(), touches.end(),
                       [id](const std::shared_ptr<Touch>& touch) { return touch->id() == id; });
}

// The hit object is returned only when a shared_ptr owns it; otherwise the result is null and the
// touch gets no target.
std::shared_ptr<DisplayObject> TouchProcessor::hitTestRoot(const Touch& touch) const {
    if (!mRoot) return nullptr;
    DisplayObject* const hit = mRoot->hitTest(platform::Point(touch.globalX(), touch.globalY()), true);
    if (!hit) return nullptr;
    return std::static_pointer_cast<DisplayObject>(hit->weak_from_this().lock());
}

// Shift only updates its flag. When the Ctrl or command state changes and a marker exists, the
// marker is shown only while it is down, the centre goes to the stage centre and the real marker
// to the mouse; releasing ends a mock finger not yet ended, pressing makes the mock finger hover
// or, with the mouse pressed, begin.
void TouchProcessor::onKey(KeyboardEvent& event) {
    const bool down = event.type() == KeyboardEvent::KEY_DOWN;
    if (event.keyCode() == kShiftKey) {
        mShiftDown = down;
        return;
    }
    if (event.keyCode() != kControlKey && event.keyCode() != kCommandKey) return;
    const bool wasCtrlDown = std::exchange(mCtrlDown, down);
    // Repeated key-down events leave mCtrlDown unchanged and stop here, as does any change while
    // no marker exists.
    if (!mTouchMarker || wasCtrlDown == mCtrlDown) return;

    mTouchMarker->setVisible(mCtrlDown);
    mTouchMarker->moveCenter(mStage->stageWidth() / 2.0, mStage->stageHeight() / 2.0);
    const std::shared_ptr<Touch> mouse = getCurrentTouch(kMouseID);
    const std::shared_ptr<Touch> mock = getCurrentTouch(kMockFingerID);
    if (mouse) mTouchMarker->moveMarker(mouse->globalX(), mouse->globalY());

    if (wasCtrlDown && mock && mock->phase() != TouchPhase::ENDED) {
        queueInput(kMockFingerID, TouchPhase::ENDED, mock->globalX(), mock->globalY());
    } else if (mCtrlDown && mouse) {
        // With the mouse button held, the mock finger touches down at once.
        const bool mouseUp = mouse->phase() == TouchPhase::HOVER || mouse->phase() == TouchPhase::ENDED;
        queueInput(kMockFingerID, mouseUp ? TouchPhase::HOVER : TouchPhase::BEGAN, mTouchMarker->mockX(),
                   mTouchMarker->mockY());
    }
}

void TouchProcessor::monitorInterruptions(bool enable) {
    // Without an application object the processor works without interruption handling.
    using platform::NativeApplication;
    using Listener = platform::NativeEventDispatcher::NativeListener;
    // The listener is built the same way in both branches, so the removal matches the one added.
    const Listener listener = Listener::member(this, &TouchProcessor::onInterruption);
    if (enable) {
        const std::shared_ptr<NativeApplication> application = NativeApplication::nativeApplication();
        if (!application) return;
        application->addEventListener(NativeApplication::DEACTIVATE, listener);
        mApplication = application;
    } else if (const std::shared_ptr<NativeApplication> application = mApplication.lock()) {
        application->removeEventListener(NativeApplication::DEACTIVATE, listener);
        mApplication.reset();
    }
}

// Deactivation ends pressed touches and drops all touches and queued input through cancelTouches.
void TouchProcessor::onInterruption(platform::NativeEvent&) {
    cancelTouches();
}

}  // namespace vovuvuzo
