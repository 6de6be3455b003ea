#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "engine/core/EngineTestSupport.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/events/CursorHook.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchProcessor.h"
#include "platform/stage/Keyboard.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/system/Mouse.h"

namespace {

using enginetest::Log;
using testsupport::HeadlessEngine;
using vovuvuzo::EventListener;

// An engine on the iPhone's 750 x 1334 screen with a 375 x 667 stage, started, logging every
// touch of every touch event as "<id>:<phase>@<x>,<y>".
struct InputRig {
    explicit InputRig(const std::string& device, bool multitouch, std::optional<platform::Rectangle> viewPort = {})
        : switches(device, multitouch), rig(HeadlessEngine::Options{.viewPort = viewPort}) {
        rig.runTurns(1);
        stage().setStageWidth(375);
        stage().setStageHeight(667);
        stage().addEventListener(vovuvuzo::TouchEvent::TOUCH, EventListener::of([this](vovuvuzo::Event& event) {
            for (const auto& touch : dynamic_cast<vovuvuzo::TouchEvent&>(event).touches()) {
                if (touch->phase() == vovuvuzo::TouchPhase::STATIONARY) continue;
                std::ostringstream line;
                line << touch->id() << ":" << touch->phase() << "@" << touch->globalX() << "," << touch->globalY();
                touches.push_back(line.str());
            }
        }));
        rig.engine().start();
    }
    vovuvuzo::Stage& stage() { return *rig.engine().stage(); }
    Log takeTouches() {
        rig.runTurns(1);
        return std::exchange(touches, {});
    }

    enginetest::Switches switches;
    testsupport::TraceCapture traces;
    HeadlessEngine rig;
    Log touches;
};

TEST(VovuvuzoInput, NativeTouchesArriveInStageCoordinatesThroughTheViewport) {
    const struct {
        const char* viewport;
        std::optional<platform::Rectangle> rectangle;
        double nativeX, nativeY;
        const char* expected;
    } cases[] = {
        {"the whole 750 x 1334 screen", std::nullopt, 100, 200, "1:began@50,100"},
        {"375 x 667 at (100, 0)", platform::Rectangle(100, 0, 375, 667), 150, 200, "1:began@50,200"},
        {"1500 x 2668 at (-750, -1334)", platform::Rectangle(-750, -1334, 1500, 2668), 0, 0, "1:began@187.5,333.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("viewport ") + c.viewport);
        InputRig input("iphone", true, c.rectangle);
        input.rig.nativeStage().touchBegin(1, c.nativeX, c.nativeY, 0.5, 3, 4);
        EXPECT_EQ(input.takeTouches(), Log{c.expected});
    }
}

TEST(VovuvuzoInput, AReleasedMouseEndsItsTouchAndThenHovers) {
    InputRig input("desktop", false);
    input.rig.nativeStage().mouseMove(40, 40);
    input.rig.nativeStage().mouseDown(100, 200);
    input.rig.nativeStage().mouseMove(110, 210);
    input.rig.nativeStage().mouseUp(120, 220);
    EXPECT_EQ(input.takeTouches(),
              (Log{"0:hover@20,20", "0:began@50,100", "0:moved@55,105", "0:ended@60,110", "0:hover@60,110"}))
        << "a move without the button hovers; the release ends the touch and hovers where it ended";

    input.rig.nativeStage().mouseLeave();
    const Log left = input.takeTouches();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_TRUE(left[0].starts_with("0:hover@-")) << left[0] << ": leaving the stage hovers outside its nearest edge";
}

TEST(VovuvuzoInput, WhereThereIsACursorThePrimaryFingerComesAsTheMouse) {
    InputRig input("desktop", true);
    input.rig.nativeStage().touchBegin(7, 100, 100);
    input.rig.nativeStage().touchBegin(8, 200, 200);
    EXPECT_EQ(input.takeTouches(), (Log{"0:began@50,50", "8:began@100,100"}))
        << "the primary touch point is taken from the mouse events only";
}

TEST(VovuvuzoInput, InputBeforeStartIsIgnored) {
    InputRig input("iphone", true);
    input.rig.engine().stop();
    input.rig.nativeStage().touchBegin(1, 100, 100);
    EXPECT_TRUE(input.takeTouches().empty());
    input.rig.engine().start();
    input.rig.nativeStage().touchBegin(2, 120, 100);
    EXPECT_EQ(input.takeTouches(), Log{"2:began@60,50"}) << "input after start() is queued again";
}

TEST(VovuvuzoInput, KeysReachTheWholeTreeAndPreventingTheirDefaultReachesTheNativeEvent) {
    InputRig input("desktop", false);
    auto child = displaytest::leaf("child");
    input.stage().addChild(child);
    Log keys;
    child->addEventListener(vovuvuzo::KeyboardEvent::KEY_DOWN,
                            EventListener::of([&keys](vovuvuzo::Event& base) {
                                auto& event = dynamic_cast<vovuvuzo::KeyboardEvent&>(base);
                                keys.push_back(std::to_string(event.keyCode()) + "/" +
                                               std::to_string(event.charCode()) + (event.shiftKey() ? " shift" : ""));
                                event.preventDefault();
                            }));
    platform::NativeKeyboardEvent::Key key;
    key.keyCode = 65;
    key.charCode = 97;
    key.shiftKey = true;
    platform::NativeKeyboardEvent down(platform::NativeKeyboardEvent::KEY_DOWN, key);
    input.rig.nativeStage().dispatchEvent(down);
    EXPECT_EQ(keys, Log{"65/97 shift"});
    EXPECT_TRUE(down.isDefaultPrevented());

    input.rig.engine().stop();
    platform::NativeKeyboardEvent ignored(platform::NativeKeyboardEvent::KEY_DOWN, key);
    input.rig.nativeStage().dispatchEvent(ignored);
    EXPECT_EQ(keys.size(), 1U) << "keys are ignored while stopped";
}

TEST(VovuvuzoInput, KeysReachTheTouchProcessorForSimulatedMultitouch) {
    InputRig input("desktop", false);
    input.rig.engine().setSimulateMultitouch(true);
    platform::NativeKeyboardEvent::Key control;
    control.keyCode = platform::Keyboard::CONTROL;
    control.ctrlKey = true;
    input.rig.nativeStage().keyDown(control);
    input.rig.nativeStage().mouseDown(300, 400);
    EXPECT_EQ(input.takeTouches(), (Log{"0:began@150,200", "1:began@225,467"}))
        << "holding Ctrl adds the mirrored finger to the mouse";
}

TEST(VovuvuzoInput, ATouchListenerMayReplaceTheTouchProcessorThatIsDeliveringToIt) {
    InputRig input("iphone", true);
    vovuvuzo::Vovuvuzo& engine = input.rig.engine();
    std::shared_ptr<vovuvuzo::TouchProcessor> replacement;
    input.stage().addEventListener(
        vovuvuzo::TouchEvent::TOUCH, EventListener::of([&](vovuvuzo::Event& event) {
            const auto& touches = dynamic_cast<vovuvuzo::TouchEvent&>(event).touches();
            const bool began = std::any_of(touches.begin(), touches.end(), [](const auto& touch) {
                return touch->phase() == vovuvuzo::TouchPhase::BEGAN;
            });
            if (!began || replacement) return;
            replacement = std::make_shared<vovuvuzo::TouchProcessor>(engine.stage());
            engine.setTouchProcessor(replacement);
        }));
    input.rig.nativeStage().touchBegin(1, 100, 100);
    input.rig.nativeStage().touchBegin(2, 200, 100);
    EXPECT_EQ(input.takeTouches(), (Log{"1:began@50,50", "2:began@100,50"}))
        << "the replaced processor finishes its pass";
    ASSERT_EQ(engine.touchProcessor(), replacement);

    input.rig.nativeStage().touchEnd(1, 100, 100);
    input.takeTouches();
    input.rig.nativeStage().touchBegin(3, 120, 100);
    EXPECT_EQ(input.takeTouches(), Log{"3:began@60,50"}) << "the new processor takes the input from then on";
}

TEST(VovuvuzoInput, TheEngineShowsTheHandCursorThroughThePlatformMouse) {
    Log cursors;
    platform::Mouse::CursorHandler previous =
        platform::Mouse::setCursorHandler([&cursors](const std::string& cursor) { cursors.push_back(cursor); });
    {
        InputRig input("desktop", false);
        vovuvuzo::CursorHook::set(vovuvuzo::CursorHook::BUTTON);
        vovuvuzo::CursorHook::set(vovuvuzo::CursorHook::AUTO);
    }
    vovuvuzo::CursorHook::set(vovuvuzo::CursorHook::BUTTON);
    platform::Mouse::setCursorHandler(std::move(previous));
    EXPECT_EQ(cursors, (Log{"button", "auto"})) << "the hook goes with the last engine";
}

TEST(VovuvuzoInput, ResizesBeforeTheContextAreDispatchedOnceWithTheLatestSize) {
    enginetest::Switches switches;
    testsupport::TraceCapture traces;
    HeadlessEngine rig;
    Log resizes;
    rig.engine().stage()->addEventListener(
        vovuvuzo::ResizeEvent::RESIZE, EventListener::of([&resizes](vovuvuzo::Event& base) {
            const auto& event = dynamic_cast<const vovuvuzo::ResizeEvent&>(base);
            resizes.push_back(std::to_string(event.width()) + "x" + std::to_string(event.height()) +
                              (vovuvuzo::Vovuvuzo::current() ? " current" : ""));
        }));
    rig.nativeStage().resize(800, 600);
    rig.nativeStage().processNativeEvents();
    rig.nativeStage().resize(900, 700);
    rig.nativeStage().processNativeEvents();
    EXPECT_TRUE(resizes.empty()) << "no resize before the context";

    rig.runTurns(1);
    ASSERT_NE(rig.engine().context(), nullptr);
    EXPECT_EQ(resizes, Log{"900x700 current"});

    rig.nativeStage().resize(640, 480);
    rig.runTurns(1);
    EXPECT_EQ(resizes, (Log{"900x700 current", "640x480 current"})) << "with a context, at once";
    EXPECT_EQ(rig.engine().stage()->stageWidth(), 750) << "the engine changes neither the stage size";
    EXPECT_EQ(rig.engine().viewPort().width, 750) << "nor the viewport";
}

}  // namespace
