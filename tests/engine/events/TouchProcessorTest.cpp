/*
 * Drives a TouchProcessor on a real stage by queuing raw inputs with enqueue and flushing them
 * with advanceTime, then checks the touch events that the stage and its objects receive. Rig
 * builds the shared fixture: it installs its own application before the processor is built,
 * records each stage event's touches through one listener, and offers helpers for keys,
 * deactivation and per-object logs. The tests cover how queued inputs are grouped into passes, tap
 * counting, hover leave delivery, interruption, targets that outlive their parent, the mouse
 * leaving the stage, the multitouch simulation driven by modifier keys, disposal and the hand
 * cursor hook.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/CursorHook.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchMarker.h"
#include "engine/events/TouchMarkerPicture.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "platform/app/NativeApplication.h"
#include "platform/util/NativeEvent.h"
#include "support/DisplayTestSupport.h"

using displaytest::Log;
using displaytest::leaf;
using displaytest::sprite;
using vovuvuzo::DisplayObject;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::KeyboardEvent;
using vovuvuzo::Touch;
using vovuvuzo::TouchEvent;
using vovuvuzo::TouchList;
using vovuvuzo::TouchMarker;
using vovuvuzo::TouchProcessor;
namespace TouchPhase = vovuvuzo::TouchPhase;

namespace {

// The simulation tests send these codes in KEY_DOWN and KEY_UP events on the stage and expect the
// processor to treat them as the named modifiers.
constexpr std::uint32_t kCommand = 15;
constexpr std::uint32_t kShift = 16;
constexpr std::uint32_t kControl = 17;

// A reference dynamic_cast throws std::bad_cast when the event is not a TouchEvent, so a wrong
// event type fails the test instead of being misread.
TouchEvent& asTouchEvent(Event& event) {
    return dynamic_cast<TouchEvent&>(event);
}

// "0:began 1:stationary" for the touches of an event.
std::string describe(const TouchList& touches) {
    // The separator is added only after the first entry, so a single touch gives "0:began" with no
    // leading space; the order follows the event's touch list.
    std::string text;
    for (const auto& touch : touches) {
        text += (text.empty() ? "" : " ") + std::to_string(touch->id()) + ":" + touch->phase();
    }
    return text;
}

// Each picture made counts; its images are 10 x 10 leaves.
struct PictureLog {
    int images = 0;
    int disposals = 0;
};

// Marker picture whose images are plain leaves; it counts creations and disposals in a shared
// PictureLog, so tests can see how many marker images exist and how often disposal happens.
class CountingPicture : public vovuvuzo::TouchMarkerPicture {
public:
    explicit CountingPicture(PictureLog& log) : mLog(log) {}
    std::shared_ptr<DisplayObject> createImage() override {
        ++mLog.images;
        return leaf("finger");
    }
    void dispose() override { ++mLog.disposals; }

private:
    // Held by reference, so the PictureLog must outlive every picture the factory makes.
    PictureLog& mLog;
};

// An engine with a 375 x 667 stage holding a group with the 10 x 10 leaves A at (0, 0) and B at
// (20, 0), an application object of its own, and a processor on the stage. Every event reaching
// the stage is described in `events`.
struct Rig {
    // Member order matters here: the engine exists before its stage is handed to the processor,
    // and the application is installed before the processor is constructed.
    displaytest::CurrentEngine current;
    std::shared_ptr<platform::NativeApplication> application = installApplication();
    std::shared_ptr<vovuvuzo::Sprite> group = sprite("group");
    std::shared_ptr<displaytest::TestLeaf> a = leaf("A");
    std::shared_ptr<displaytest::TestLeaf> b = leaf("B");
    TouchProcessor processor{current.engine().stage()};
    Log events;
    // Touches of the newest stage event; holding them keeps those Touch objects alive, which the
    // disposed-button test clears on purpose.
    TouchList lastTouches;

    Rig() {
        stage().addChild(group);
        group->addChild(a);
        group->addChild(b);
        b->setX(20);
        // Each pass that reaches the stage adds exactly one described entry, so the number of
        // entries equals the number of passes that sent an event.
        stage().addEventListener(TouchEvent::TOUCH, EventListener::of([this](Event& event) {
            lastTouches = asTouchEvent(event).touches();
            events.push_back(describe(lastTouches));
        }));
    }
    // Puts a fresh application back as the global one, so the global no longer refers to this
    // rig's application once the rig is gone.
    ~Rig() { platform::NativeApplication::setNativeApplication(std::make_shared<platform::NativeApplication>()); }

    static std::shared_ptr<platform::NativeApplication> installApplication() {
        auto application = std::make_shared<platform::NativeApplication>();
        platform::NativeApplication::setNativeApplication(application);
        return application;
    }

    vovuvuzo::Stage& stage() { return current.stage(); }
    void key(std::string_view type, std::uint32_t code) {
        KeyboardEvent event(type, 0, code);
        stage().dispatchEvent(event);
    }
    void deactivate() {
        platform::NativeEvent event(platform::NativeApplication::DEACTIVATE);
        application->dispatchEvent(event);
    }
    // Searches only the last stage event, so it returns null when the newest event did not include
    // that id.
    std::shared_ptr<Touch> touch(std::int32_t id) const {
        for (const auto& each : lastTouches) {
            if (each->id() == id) return each;
        }
        return nullptr;
    }
    // Logs "<name> <phase of its touch, or none>" for each event reaching the object.
    void watch(const std::shared_ptr<DisplayObject>& object, Log& log) {
        // The raw pointer and the name are captured instead of the shared_ptr, so the listener
        // does not keep the object alive; log is captured by reference and must outlive every
        // dispatch.
        const DisplayObject* watched = object.get();
        const std::string name = displaytest::nameOf(watched);
        object->addEventListener(TouchEvent::TOUCH, EventListener::of([&log, watched, name](Event& event) {
            // getTouch finds the touch whose chain contains this object, so an object that a touch
            // has just left logs "none".
            const std::shared_ptr<Touch> touch = asTouchEvent(event).getTouch(*watched);
            log.push_back(name + " " + (touch ? touch->phase() : std::string("none")));
        }));
    }
};

// One queued raw input for the table-driven test: a touch id and its phase, enqueued at a fixed
// point.
struct Input {
    std::int32_t id;
    std::string_view phase;
};

}  // namespace

TEST(TouchProcessor, EachPassTakesTheOldestInputOfEveryIdOnce) {
    struct Case {
        std::string name;
        std::vector<Input> inputs;
        Log expectedEvents;
        int touchesLeft;
    };
    // Inputs of one id are consumed oldest first, one per pass, so a second input of id 0 forces a
    // second pass; an id that has no input in a pass reappears as stationary, as in "0:moved
    // 1:stationary", and an ended touch no longer counts afterwards.
    const std::vector<Case> cases = {
        {"two inputs of one id give two passes",
         {{0, TouchPhase::BEGAN}, {0, TouchPhase::MOVED}},
         {"0:began", "0:moved"},
         1},
        {"another id queued after the second input joins the second pass",
         {{0, TouchPhase::BEGAN}, {0, TouchPhase::MOVED}, {1, TouchPhase::BEGAN}},
         {"0:began", "0:moved 1:began"},
         2},
        {"another id queued between the two joins the first pass",
         {{0, TouchPhase::BEGAN}, {1, TouchPhase::BEGAN}, {0, TouchPhase::MOVED}},
         {"0:began 1:began", "0:moved 1:stationary"},
         2},
        {"an ended touch is dropped after its pass",
         {{0, TouchPhase::BEGAN}, {0, TouchPhase::MOVED}, {0, TouchPhase::ENDED}},
         {"0:began", "0:moved", "0:ended"},
         0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        // Every input uses the point (5, 5), which lies on A, and one advanceTime flushes the
        // whole queue.
        for (const Input& input : each.inputs) rig.processor.enqueue(input.id, input.phase, 5, 5);
        rig.processor.advanceTime(0.016);
        EXPECT_EQ(rig.events, each.expectedEvents);
        EXPECT_EQ(rig.processor.numCurrentTouches(), each.touchesLeft);
    }
}

TEST(TouchProcessor, AFrameWithoutInputSendsNothingAndKeepsThePhases) {
    Rig rig;
    // The trailing arguments give pressure 0.5, width 2 and height 3, which are read back below.
    rig.processor.enqueue(0, TouchPhase::BEGAN, 5, 5, 0.5, 2, 3);
    rig.processor.advanceTime(0.25);
    const std::shared_ptr<Touch> first = rig.touch(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->target(), rig.a);
    // The timestamp is the time elapsed after advanceTime, 0.25 here; after three calls it is 0.25
    // + 0.25 + 0.25 = 0.75 for touch 1 below.
    EXPECT_EQ(first->timestamp(), 0.25);
    EXPECT_EQ(first->pressure(), 0.5);
    EXPECT_EQ(first->width(), 2);
    EXPECT_EQ(first->height(), 3);

    rig.processor.advanceTime(0.25);
    EXPECT_EQ(rig.events, (Log{"0:began"})) << "no event without input";
    EXPECT_EQ(first->phase(), TouchPhase::BEGAN) << "the touch stays began";

    // (25, 5) lies inside B, which spans x 20 to 30.
    rig.processor.enqueue(1, TouchPhase::BEGAN, 25, 5);
    rig.processor.advanceTime(0.25);
    EXPECT_EQ(rig.events, (Log{"0:began", "0:stationary 1:began"}));
    EXPECT_EQ(rig.touch(1)->target(), rig.b);
    EXPECT_EQ(rig.touch(1)->timestamp(), 0.75);
}

TEST(TouchProcessor, TapsNearInTimeAndPlaceCountOn) {
    struct Tap {
        double after;  // seconds since the previous tap
        double x;
    };
    struct Case {
        std::string name;
        std::vector<Tap> taps;
        std::vector<int> expectedCounts;
    };
    // The cases pin the limits at 0.3 s and 25 pt inclusive: 0.3 s and 100 to 125 still count on,
    // while 0.4 s or 30 pt starts again at 1; each tap is compared with the one before it, so 110
    // to 140 resets the third tap.
    const std::vector<Case> cases = {
        {"0.2 s and 10 pt apart", {{0, 100}, {0.2, 110}}, {1, 2}},
        {"0.4 s apart", {{0, 100}, {0.4, 110}}, {1, 1}},
        {"30 pt apart", {{0, 100}, {0.2, 130}}, {1, 1}},
        {"exactly at both limits", {{0, 100}, {0.3, 125}}, {1, 2}},
        {"a third tap within the limits of the second", {{0, 100}, {0.2, 110}, {0.2, 120}}, {1, 2, 3}},
        {"a third tap too far from the second", {{0, 100}, {0.2, 110}, {0.2, 140}}, {1, 2, 1}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        std::vector<int> counts;
        rig.stage().addEventListener(TouchEvent::TOUCH, EventListener::of([&counts](Event& event) {
            for (const auto& touch : asTouchEvent(event).touches()) {
                if (touch->phase() == TouchPhase::BEGAN) counts.push_back(touch->tapCount());
            }
        }));
        // Each tap is a began and an ended of id 0 flushed together; since advanceTime(after) runs
        // after the enqueue, a tap's time is the sum of the afters up to and including its own.
        for (const Tap& tap : each.taps) {
            rig.processor.enqueue(0, TouchPhase::BEGAN, tap.x, 300);
            rig.processor.enqueue(0, TouchPhase::ENDED, tap.x, 300);
            rig.processor.advanceTime(tap.after);
        }
        EXPECT_EQ(counts, each.expectedCounts);
    }
}

TEST(TouchProcessor, AHoverMovingFromAToBTellsAItHasLeftFirst) {
    Rig rig;
    Log log;
    rig.watch(rig.a, log);
    rig.watch(rig.b, log);
    rig.watch(rig.group, log);
    // (5, 5) hits A, so the chain runs A, group and then the stage.
    rig.processor.enqueue(0, TouchPhase::HOVER, 5, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(log, (Log{"A hover", "group hover"}));

    log.clear();
    // Moving to (25, 5) changes the target to B; A is sent the event first even though no touch is
    // on it any more.
    rig.processor.enqueue(0, TouchPhase::HOVER, 25, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(log, (Log{"A none", "group hover", "B hover"}))
        << "A gets the event without its touch before B's delivery; the common parent gets it once";
    EXPECT_EQ(rig.events.size(), 2U) << "the stage gets one event per pass";

    log.clear();
    rig.processor.enqueue(0, TouchPhase::HOVER, 27, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(log, (Log{"B hover", "group hover"})) << "no leave delivery while the target stays";
}

TEST(TouchProcessor, EveryObjectGetsAnEventOnceAcrossTheTouchesChains) {
    Rig rig;
    Log log;
    rig.watch(rig.a, log);
    rig.watch(rig.b, log);
    rig.watch(rig.group, log);
    rig.processor.enqueue(0, TouchPhase::BEGAN, 5, 5);
    rig.processor.enqueue(1, TouchPhase::BEGAN, 25, 5);
    rig.processor.enqueue(2, TouchPhase::BEGAN, 6, 6);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(log, (Log{"A began", "group began", "B began"}));
    EXPECT_EQ(rig.events, (Log{"0:began 1:began 2:began"}));
}

TEST(TouchProcessor, ATouchBeginningOutsideTheStageReachesNothing) {
    Rig rig;
    // x = -5 lies left of the stage, so the touch gets no target and no event is sent, yet it
    // still counts as a current touch.
    rig.processor.enqueue(0, TouchPhase::BEGAN, -5, 300);
    rig.processor.advanceTime(0.016);
    EXPECT_TRUE(rig.events.empty());
    EXPECT_EQ(rig.processor.numCurrentTouches(), 1);

    // Hit-testing now starts at group, and B is still found at (25, 5).
    rig.processor.setRoot(rig.group);
    rig.processor.enqueue(1, TouchPhase::BEGAN, 25, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(rig.touch(1)->target(), rig.b) << "touches are hit-tested against the root";
}

TEST(TouchProcessor, InterruptionEndsThePressedTouchesInOneEvent) {
    struct Case {
        std::string name;
        // A plain function pointer is enough because neither lambda captures anything.
        void (*interrupt)(Rig&);
    };
    const std::vector<Case> cases = {
        {"application deactivation", [](Rig& rig) { rig.deactivate(); }},
        {"cancelTouches", [](Rig& rig) { rig.processor.cancelTouches(); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        rig.processor.enqueue(0, TouchPhase::BEGAN, 5, 5);
        rig.processor.enqueue(1, TouchPhase::BEGAN, 25, 5);
        rig.processor.enqueue(0, TouchPhase::MOVED, 6, 5);
        rig.processor.advanceTime(0.016);
        // This move is still queued when the interruption comes, so the later advanceTime checks
        // that it was discarded.
        rig.processor.enqueue(0, TouchPhase::MOVED, 7, 5);
        // Cleared so that only the interruption's own event is compared.
        rig.events.clear();

        each.interrupt(rig);
        EXPECT_EQ(rig.events, (Log{"0:ended 1:ended"}));
        EXPECT_EQ(rig.processor.numCurrentTouches(), 0);
        rig.processor.advanceTime(0.016);
        EXPECT_EQ(rig.events.size(), 1U) << "queued input is dropped";
    }
}

TEST(TouchProcessor, AButtonRemovedAndDisposedWhilePressedStaysValid) {
    Rig rig;
    Log log;
    rig.watch(rig.group, log);
    std::weak_ptr<DisplayObject> button = rig.a;
    // On began, the listener removes A from its parent with the flag set; the rest of the test
    // checks that the touch still holds A.
    rig.a->addEventListener(TouchEvent::TOUCH, EventListener::of([&rig](Event& event) {
        auto* pressed = dynamic_cast<DisplayObject*>(event.currentTarget());
        if (asTouchEvent(event).getTouch(*pressed, TouchPhase::BEGAN)) pressed->removeFromParent(true);
    }));
    // Dropping the rig's own reference makes the weak_ptr expire only when the display tree and
    // the touch side have both let A go.
    rig.a.reset();

    rig.processor.enqueue(0, TouchPhase::BEGAN, 5, 5);
    rig.processor.enqueue(0, TouchPhase::MOVED, 6, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(rig.group->numChildren(), 1) << "the button left its parent";
    EXPECT_FALSE(button.expired()) << "the touch still holds the button";

    rig.processor.enqueue(0, TouchPhase::ENDED, 6, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(log, (Log{"group began", "group moved", "group ended"})) << "events keep reaching the old chain";

    // The copies kept by the stage listener would keep the touch alive, so they are cleared before
    // checking expiry.
    rig.lastTouches.clear();
    // A full second is far past the 0.3 s tap window shown above, so the remembered tap is
    // released as well.
    rig.processor.advanceTime(1.0);
    EXPECT_TRUE(button.expired()) << "released once the touch and its remembered tap are gone";
}

TEST(TouchProcessor, MouseLeavingTheStageHoversJustOutsideTheNearestEdge) {
    struct Case {
        std::string name;
        double x, y;
        double exitX, exitY;
    };
    // The stage is 375 x 667 and the exit lies one point past the nearest edge: x 3 exits at -1, x
    // 370 is 5 from the right against 7 from the bottom so it exits at 376, y 665 exits at 668,
    // and at (5, 5) left and top tie and left wins.
    const std::vector<Case> cases = {
        {"left edge", 3, 300, -1, 300},
        {"right edge nearer than the bottom", 370, 660, 376, 660},
        {"top edge", 100, 2, 100, -1},
        {"bottom edge", 100, 665, 100, 668},
        {"left wins a tie with the top", 5, 5, -1, 5},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        Log log;
        // Watching the stage makes the last log entry show the leave delivery that the objects
        // under the pointer receive.
        rig.watch(rig.current.engine().stage(), log);
        rig.processor.enqueue(0, TouchPhase::HOVER, each.x, each.y);
        rig.processor.advanceTime(0.016);
        const std::shared_ptr<Touch> mouse = rig.touch(0);
        ASSERT_NE(mouse, nullptr);

        rig.processor.enqueueMouseLeftStage();
        rig.processor.advanceTime(0.016);
        EXPECT_EQ(mouse->globalX(), each.exitX);
        EXPECT_EQ(mouse->globalY(), each.exitY);
        EXPECT_EQ(mouse->target(), nullptr);
        EXPECT_EQ(log.back(), "? none") << "the objects under the pointer learn that it left";
    }

    // A pressed touch at the same point must not be moved off the stage.
    Rig pressed;
    pressed.processor.enqueue(0, TouchPhase::BEGAN, 3, 300);
    pressed.processor.advanceTime(0.016);
    pressed.processor.enqueueMouseLeftStage();
    pressed.processor.advanceTime(0.016);
    EXPECT_EQ(pressed.events, (Log{"0:began"})) << "nothing is queued for a pressed mouse";
}

TEST(TouchProcessor, SimulationAddsOneHiddenMarkerAndRemovesIt) {
    Rig rig;
    PictureLog pictures;
    rig.processor.setMarkerPictureFactory([&pictures] { return std::make_unique<CountingPicture>(pictures); });
    const int childrenBefore = rig.stage().numChildren();
    rig.processor.setSimulateMultitouch(true);
    // Turned on twice to check that a second call adds no second marker.
    rig.processor.setSimulateMultitouch(true);
    EXPECT_TRUE(rig.processor.simulateMultitouch());
    ASSERT_EQ(rig.stage().numChildren(), childrenBefore + 1) << "one marker however often it is turned on";
    // getChildAt(-1) is used here to read the topmost child.
    const auto marker = std::dynamic_pointer_cast<TouchMarker>(rig.stage().getChildAt(-1));
    ASSERT_NE(marker, nullptr) << "the marker is the topmost child";
    EXPECT_FALSE(marker->visible());
    EXPECT_EQ(marker->numChildren(), 2);
    EXPECT_EQ(pictures.images, 2) << "the real and the mock marker";

    rig.processor.setSimulateMultitouch(false);
    EXPECT_FALSE(rig.processor.simulateMultitouch());
    EXPECT_EQ(rig.stage().numChildren(), childrenBefore);
    EXPECT_EQ(marker->parent(), nullptr);
    EXPECT_EQ(pictures.disposals, 1) << "the marker was disposed";
}

TEST(TouchProcessor, CtrlAddsAMirroredFingerAndShiftMovesItInParallel) {
    Rig rig;
    rig.processor.setSimulateMultitouch(true);
    const auto marker = std::dynamic_pointer_cast<TouchMarker>(rig.stage().getChildAt(-1));
    ASSERT_NE(marker, nullptr);

    // Ctrl alone shows the marker before any touch exists.
    rig.key(KeyboardEvent::KEY_DOWN, kControl);
    EXPECT_TRUE(marker->visible());
    rig.processor.enqueue(0, TouchPhase::BEGAN, 100, 100);
    rig.processor.advanceTime(0.016);
    // The mock finger mirrors the real one through the centre: 375 - 100 = 275 and 667 - 100 =
    // 567.
    EXPECT_EQ(rig.events.back(), "0:began 1:began");
    EXPECT_EQ(rig.touch(1)->globalX(), 275) << "mirrored through the stage centre";
    EXPECT_EQ(rig.touch(1)->globalY(), 567);

    // While Shift is held, the real finger's +10 in x is copied to the mock finger, 275 + 10 =
    // 285, instead of being mirrored.
    rig.key(KeyboardEvent::KEY_DOWN, kShift);
    rig.processor.enqueue(0, TouchPhase::MOVED, 110, 100);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(rig.touch(1)->globalX(), 285) << "with Shift both fingers move the same way";
    EXPECT_EQ(rig.touch(1)->globalY(), 567);
    EXPECT_EQ(marker->realX(), 110);
    EXPECT_EQ(marker->mockX(), 285);

    // Both keys are released before the next pass; that pass ends the mock finger and leaves the
    // real one in place.
    rig.key(KeyboardEvent::KEY_UP, kShift);
    rig.key(KeyboardEvent::KEY_UP, kControl);
    EXPECT_FALSE(marker->visible());
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(rig.events.back(), "0:stationary 1:ended") << "releasing Ctrl ends the mock finger";
    EXPECT_EQ(rig.processor.numCurrentTouches(), 1);
}

TEST(TouchProcessor, CommandOverAHoveringMouseAddsAHoveringFinger) {
    Rig rig;
    rig.processor.setSimulateMultitouch(true);
    rig.processor.enqueue(0, TouchPhase::HOVER, 50, 50);
    rig.processor.advanceTime(0.016);

    rig.key(KeyboardEvent::KEY_DOWN, kCommand);
    // A second key down without a key up must not add a second hovering finger.
    rig.key(KeyboardEvent::KEY_DOWN, kCommand);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(rig.events, (Log{"0:hover", "0:hover 1:hover"})) << "a repeated key down adds nothing";
    // Mirrored from (50, 50): 375 - 50 = 325 and 667 - 50 = 617.
    EXPECT_EQ(rig.touch(1)->globalX(), 325);
    EXPECT_EQ(rig.touch(1)->globalY(), 617);

    Rig plain;
    plain.processor.enqueue(0, TouchPhase::HOVER, 50, 50);
    // Simulation is never turned on in this rig, so Ctrl adds nothing.
    plain.key(KeyboardEvent::KEY_DOWN, kControl);
    plain.processor.enqueue(0, TouchPhase::BEGAN, 50, 50);
    plain.processor.advanceTime(0.016);
    EXPECT_EQ(plain.events, (Log{"0:hover", "0:began"})) << "without simulation Ctrl adds no finger";
}

TEST(TouchProcessor, DisposeRemovesTheMarkerAndStopsListening) {
    Rig rig;
    PictureLog pictures;
    rig.processor.setMarkerPictureFactory([&pictures] { return std::make_unique<CountingPicture>(pictures); });
    rig.processor.setSimulateMultitouch(true);
    const int withMarker = rig.stage().numChildren();
    rig.processor.enqueue(0, TouchPhase::BEGAN, 5, 5);
    rig.processor.advanceTime(0.016);

    rig.processor.dispose();
    EXPECT_EQ(rig.stage().numChildren(), withMarker - 1) << "the disposed marker left the stage";
    EXPECT_EQ(pictures.disposals, 1);

    // After dispose, deactivation must leave the began touch in place.
    rig.deactivate();
    EXPECT_EQ(rig.processor.numCurrentTouches(), 1) << "deactivation is no longer watched";
    // Even with simulation turned back on, Ctrl adds no mock finger, because key input is no
    // longer heard.
    rig.processor.setSimulateMultitouch(true);
    rig.key(KeyboardEvent::KEY_DOWN, kControl);
    rig.processor.enqueue(0, TouchPhase::MOVED, 6, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(rig.events.back(), "0:moved") << "keys are no longer watched";
}

TEST(TouchProcessor, HandCursorFollowsTheTouchesOnTheObject) {
    Rig rig;
    Log cursor;
    // The previous setter is kept and reinstalled at the end, so the global cursor hook does not
    // outlive this test's log.
    const vovuvuzo::CursorHook::Setter previous = vovuvuzo::CursorHook::install(
        [&cursor](std::string_view name) { cursor.push_back(std::string(name)); });
    rig.a->setUseHandCursor(true);
    // Set twice; each cursor change still appears only once in the log.
    rig.a->setUseHandCursor(true);

    rig.processor.enqueue(0, TouchPhase::HOVER, 5, 5);
    rig.processor.enqueue(0, TouchPhase::BEGAN, 5, 5);
    rig.processor.enqueue(0, TouchPhase::ENDED, 5, 5);
    rig.processor.enqueue(0, TouchPhase::HOVER, 5, 5);
    // Five inputs of one id make five passes in one advanceTime: hover and began on A give button,
    // ended gives auto, hovering again gives button, and moving to B at x 25 leaves A and gives
    // auto.
    rig.processor.enqueue(0, TouchPhase::HOVER, 25, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(cursor, (Log{"button", "button", "auto", "button", "auto"}))
        << "hover and press show the hand; the end and leaving the object show the arrow";

    rig.a->setUseHandCursor(false);
    EXPECT_FALSE(rig.a->useHandCursor());
    rig.processor.enqueue(0, TouchPhase::HOVER, 5, 5);
    rig.processor.advanceTime(0.016);
    EXPECT_EQ(cursor.size(), 5U) << "the cursor is left alone once the hand cursor is off";
    vovuvuzo::CursorHook::install(previous);
}
