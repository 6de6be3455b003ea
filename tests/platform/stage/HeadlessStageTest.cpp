/*
 * Feeds scripted pointer, keyboard, resize and focus input into a HeadlessStage and checks the
 * events its listeners receive. Input calls only queue events; processNativeEvents() delivers them
 * in the order given, and that is when listeners run. Device switches the process-wide device
 * profile and Multitouch input mode for one scope. PointerLog turns each touch and mouse event
 * into a line of text, so a whole sequence compares in one EXPECT_EQ. The last tests cover how
 * listener priority, removal and a throwing listener shape a dispatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/NativeApplication.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/KeyLocation.h"
#include "platform/stage/Keyboard.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/NativeTouchEvent.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "support/TraceCapture.h"

namespace {

using platform::DeviceProfile;
using platform::HeadlessStage;
using platform::NativeEvent;
using platform::NativeEventDispatcher;
using platform::NativeKeyboardEvent;
using platform::NativeMouseEvent;
using platform::NativeTouchEvent;
using platform::Stage;

// Applies a device profile and an input mode for one test and restores the defaults (an iPhone,
// "gesture") afterwards.
class Device {
public:
    // Both settings are global, so they must be restored; the destructor does that even when an
    // assertion ends the test early.
    Device(const std::string& profile, const char* inputMode) {
        DeviceProfile::named(profile).apply();
        platform::Multitouch::setInputMode(inputMode);
    }
    ~Device() {
        DeviceProfile::named("iphone").apply();
        platform::Multitouch::setInputMode(platform::MultitouchInputMode::GESTURE);
    }
};

// Writes every pointer event the stage raises as one line: "touchBegin 1 primary 10,20 p0.5 s3x4",
// "mouseDown 10,20 down".
struct PointerLog {
    std::vector<std::string> lines;
    // The listeners capture this, so a PointerLog must stay at one address while it is watched.
    NativeEventDispatcher::NativeListener onTouch =
        NativeEventDispatcher::NativeListener::of([this](NativeEvent& event) {
            // dynamic_cast on a reference throws std::bad_cast if a non-touch event reaches this
            // listener.
            auto& touch = dynamic_cast<NativeTouchEvent&>(event);
            lines.push_back(touch.type() + " " + std::to_string(touch.touchPointID()) +
                            (touch.isPrimaryTouchPoint() ? " primary " : " ") + number(touch.stageX()) + "," +
                            number(touch.stageY()) + " p" + number(touch.pressure()) + " s" + number(touch.sizeX()) +
                            "x" + number(touch.sizeY()));
        });
    NativeEventDispatcher::NativeListener onMouse =
        NativeEventDispatcher::NativeListener::of([this](NativeEvent& event) {
            auto& mouse = dynamic_cast<NativeMouseEvent&>(event);
            lines.push_back(mouse.type() + " " + number(mouse.stageX()) + "," + number(mouse.stageY()) +
                            (mouse.buttonDown() ? " down" : " up"));
        });

    // Trims std::to_string's six decimals: 0.5 gives "0.500000" then "0.5", and 10 gives
    // "10.000000", then "10.", then "10", which is why the dot is removed in a separate step.
    static std::string number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }

    // The same two listener objects each serve three event types.
    void watch(Stage& stage) const {
        for (const char* type :
             {NativeTouchEvent::TOUCH_BEGIN, NativeTouchEvent::TOUCH_MOVE, NativeTouchEvent::TOUCH_END}) {
            stage.addEventListener(type, onTouch);
        }
        for (const char* type :
             {NativeMouseEvent::MOUSE_DOWN, NativeMouseEvent::MOUSE_MOVE, NativeMouseEvent::MOUSE_UP}) {
            stage.addEventListener(type, onMouse);
        }
    }
};

TEST(HeadlessStageTest, TheScreenSizeFollowsTheDeviceProfile) {
    const struct {
        const char* profile;
        int width;
        int height;
    } cases[] = {{"iphone", 750, 1334}, {"ipad", 1536, 2048}, {"desktop", 750, 1334}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.profile);
        HeadlessStage stage(DeviceProfile::named(expected.profile));
        EXPECT_EQ(stage.fullScreenWidth(), expected.width);
        EXPECT_EQ(stage.fullScreenHeight(), expected.height);
        EXPECT_EQ(stage.stageWidth(), expected.width) << "the stage shows the whole screen";
        EXPECT_EQ(stage.stageHeight(), expected.height);
        EXPECT_EQ(stage.stage3Ds().size(), 1u);
    }
}

TEST(HeadlessStageTest, FingersArriveWithTheirIdPositionPressureAndSizeAndThePrimaryOneAlsoAsTheMouse) {
    Device device("iphone", platform::MultitouchInputMode::TOUCH_POINT);
    HeadlessStage stage;
    PointerLog log;
    log.watch(stage);
    // Only finger 7 gives pressure and size; the others show the defaults, pressure 1 and size
    // 1x1.
    stage.touchBegin(7, 100, 200, 0.5, 3, 4);
    // Finger 9 goes down while 7 is down, so 7 is the primary finger and 9 is never mirrored as
    // the mouse, even after 7 lifts.
    stage.touchBegin(9, 300, 400);
    stage.touchMove(7, 110, 210);
    stage.touchEnd(7, 120, 220);
    stage.touchMove(9, 310, 410);
    stage.touchEnd(9, 320, 420);
    EXPECT_TRUE(log.lines.empty()) << "scripted input waits for the run loop's input phase";
    stage.processNativeEvents();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "touchBegin 7 primary 100,200 p0.5 s3x4",
                             "mouseDown 100,200 down",
                             "touchBegin 9 300,400 p1 s1x1",
                             "touchMove 7 primary 110,210 p1 s1x1",
                             "mouseMove 110,210 down",
                             "touchEnd 7 primary 120,220 p1 s1x1",
                             "mouseUp 120,220 up",
                             "touchMove 9 310,410 p1 s1x1",
                             "touchEnd 9 320,420 p1 s1x1",
                         }));
}

TEST(HeadlessStageTest, OutsideTouchPointModeOnlyThePrimaryFingerArrivesAsTheMouse) {
    // In GESTURE mode no touch events are raised; only the first finger's down and up come through
    // as mouse events.
    Device device("iphone", platform::MultitouchInputMode::GESTURE);
    HeadlessStage stage;
    PointerLog log;
    log.watch(stage);
    stage.touchBegin(1, 5, 6);
    stage.touchBegin(2, 7, 8);
    stage.touchEnd(1, 5, 6);
    stage.touchEnd(2, 7, 8);
    stage.processNativeEvents();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseDown 5,6 down", "mouseUp 5,6 up"}));
}

TEST(HeadlessStageTest, TheMouseIsAMouseWithACursorAndAFingerWithout) {
    {
        // On the desktop profile, with a cursor, a move while the button is up is reported too.
        Device device("desktop", platform::MultitouchInputMode::TOUCH_POINT);
        HeadlessStage stage(DeviceProfile::named("desktop"));
        PointerLog log;
        log.watch(stage);
        stage.mouseMove(1, 2);
        stage.mouseDown(3, 4);
        stage.mouseMove(5, 6);
        stage.mouseUp(7, 8);
        stage.processNativeEvents();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseMove 1,2 up", "mouseDown 3,4 down", "mouseMove 5,6 down",
                                                       "mouseUp 7,8 up"}));
    }
    {
        Device device("iphone", platform::MultitouchInputMode::TOUCH_POINT);
        HeadlessStage stage;
        PointerLog log;
        log.watch(stage);
        // On the iPhone profile, the first move, made while not pressed, raises nothing; the press
        // starts touch 1 as the primary finger.
        stage.mouseMove(1, 2);
        stage.mouseDown(3, 4);
        stage.mouseMove(5, 6);
        stage.mouseUp(7, 8);
        stage.processNativeEvents();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"touchBegin 1 primary 3,4 p1 s1x1", "mouseDown 3,4 down",
                                                       "touchMove 1 primary 5,6 p1 s1x1", "mouseMove 5,6 down",
                                                       "touchEnd 1 primary 7,8 p1 s1x1", "mouseUp 7,8 up"}))
            << "without a cursor the mouse touches the screen only while pressed";
    }
}

TEST(HeadlessStageTest, KeysCarryTheirCodesAndAPreventedDefaultIsMarked) {
    HeadlessStage stage;
    std::vector<std::string> keys;
    bool prevented = false;
    stage.addEventListener(NativeKeyboardEvent::KEY_DOWN,
                           NativeEventDispatcher::NativeListener::of([&](NativeEvent& e) {
                               auto& key = dynamic_cast<NativeKeyboardEvent&>(e);
                               keys.push_back("down " + std::to_string(key.keyCode()) + " " +
                                              std::to_string(key.charCode()) + " " + std::to_string(key.keyLocation()) +
                                              (key.shiftKey() ? " shift" : "") + (key.ctrlKey() ? " ctrl" : ""));
                               // This listener marks the event; the one added below at priority -1
                               // runs after it and reads the mark.
                               key.preventDefault();
                           }));
    stage.addEventListener(
        NativeKeyboardEvent::KEY_DOWN,
        NativeEventDispatcher::NativeListener::of([&](NativeEvent& e) { prevented = e.isDefaultPrevented(); }), -1);
    stage.addEventListener(NativeKeyboardEvent::KEY_UP, NativeEventDispatcher::NativeListener::of([&](NativeEvent& e) {
                               keys.push_back("up " + std::to_string(dynamic_cast<NativeKeyboardEvent&>(e).keyCode()));
                           }));
    // The log shows the fourth flag as ctrl and the sixth as shift; 'A' is 65 at location 0, and
    // CONTROL is 17 at location 1 with char code 0.
    NativeKeyboardEvent::Key shiftA{platform::Keyboard::A, 'A', platform::KeyLocation::STANDARD, false, false, true};
    NativeKeyboardEvent::Key control{platform::Keyboard::CONTROL, 0, platform::KeyLocation::LEFT, true, false, false};
    stage.keyDown(shiftA);
    stage.keyUp(shiftA);
    stage.keyDown(control);
    stage.processNativeEvents();
    EXPECT_EQ(keys, (std::vector<std::string>{"down 65 65 0 shift", "up 65", "down 17 0 1 ctrl"}));
    EXPECT_TRUE(prevented) << "key events are cancelable";
}

TEST(HeadlessStageTest, SeveralResizesInOneTurnGiveOneEventWithTheLatestSize) {
    HeadlessStage stage;
    std::vector<std::string> sizes;
    stage.addEventListener(
        Stage::RESIZE, NativeEventDispatcher::NativeListener::of([&](NativeEvent& event) {
            auto* target = dynamic_cast<Stage*>(event.target());
            ASSERT_NE(target, nullptr) << "the event's target is the stage";
            sizes.push_back(std::to_string(target->stageWidth()) + "x" + std::to_string(target->stageHeight()));
        }));
    // Two resizes queued in one turn raise a single RESIZE carrying the last size.
    stage.resize(600, 900);
    stage.resize(640, 960);
    stage.processNativeEvents();
    EXPECT_EQ(sizes, (std::vector<std::string>{"640x960"}));

    // The size goes 640x960, then 700x700, then 640x960; it ends where it was, so no event is
    // raised.
    stage.resize(700, 700);
    stage.resize(640, 960);
    stage.processNativeEvents();
    EXPECT_EQ(sizes.size(), 1u) << "no event when the size ends where it was";
    EXPECT_EQ(stage.stageWidth(), 640);
}

TEST(HeadlessStageTest, FocusChangesActivateAndDeactivateTheApplicationOnce) {
    // The application object is process-wide, so the previous one is put back at the end.
    const auto previous = platform::NativeApplication::nativeApplication();
    const auto application = std::make_shared<platform::NativeApplication>();
    platform::NativeApplication::setNativeApplication(application);
    std::vector<std::string> events;
    const auto listener =
        NativeEventDispatcher::NativeListener::of([&](NativeEvent& e) { events.push_back(e.type()); });
    application->addEventListener(platform::NativeApplication::ACTIVATE, listener);
    application->addEventListener(platform::NativeApplication::DEACTIVATE, listener);

    HeadlessStage stage;
    // The application starts active: true changes nothing, false deactivates, a second false
    // changes nothing, and true activates again.
    stage.setFocus(true);
    stage.setFocus(false);
    stage.setFocus(false);
    stage.setFocus(true);
    stage.processNativeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"deactivate", "activate"}))
        << "the application starts active; only changes are reported";
    platform::NativeApplication::setNativeApplication(previous);
}

TEST(HeadlessStageTest, RemovedListenersHearNothingAndAFailingListenerDoesNotStopTheOthers) {
    testsupport::TraceCapture trace;
    HeadlessStage stage;
    int left = 0;
    int frames = 0;
    const auto leave = NativeEventDispatcher::NativeListener::of([&] { ++left; });
    stage.addEventListener(Stage::MOUSE_LEAVE, leave);
    stage.addEventListener(
        Stage::MOUSE_LEAVE,
        NativeEventDispatcher::NativeListener::of([] { throw std::runtime_error("listener failed"); }), 1);
    stage.addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] { ++frames; }));
    stage.mouseLeave();
    stage.processNativeEvents();
    // The enter-frame listener is counted right after this call, showing the stage still
    // dispatches after the failure.
    stage.dispatchEnterFrame();
    EXPECT_EQ(left, 0) << "an error ends the dispatch it escapes from";
    EXPECT_EQ(frames, 1) << "and the stage goes on";
    EXPECT_TRUE(trace.contains("Error: listener failed"));

    stage.removeEventListener(Stage::MOUSE_LEAVE, leave);
    // The throwing listener is still registered, so MOUSE_LEAVE still has a listener.
    EXPECT_TRUE(stage.hasEventListener(Stage::MOUSE_LEAVE));
    // When the event is raised again, only the throwing listener is left to run, and the removed
    // one counts nothing.
    stage.mouseLeave();
    stage.processNativeEvents();
    EXPECT_EQ(left, 0);
}

}  // namespace
