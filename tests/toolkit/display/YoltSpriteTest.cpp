/*
 * Tests the toolkit sprite: its hooks that must be overridden, pivot alignment that keeps the
 * content in place and records a home position, and the popup, pop and shake effects. They also
 * cover the sprite being held only while an effect runs, touch-end callbacks, trace output, the
 * delayed debug rectangle, and home moves and closing. Most tests build a Rig that puts the sprite
 * on the stage of a current engine. Effects only progress when a test advances that engine's
 * juggler, so every timing check is a sum of the advance steps before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/display/Quad.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"
#include "support/DisplayTestSupport.h"
#include "support/ErrorMessage.h"
#include "support/TraceCapture.h"
#include "toolkit/display/YoltSprite.h"

using displaytest::Log;
using yolt::YoltSprite;
namespace TouchPhase = vovuvuzo::TouchPhase;

namespace {

// A toolkit sprite with 100 x 50 content at (10, 10) on the stage of a current engine.
struct Rig {
    // Declared first, so the engine is built before the sprite and content and destroyed after
    // them.
    displaytest::CurrentEngine current;
    std::shared_ptr<YoltSprite> sprite = std::make_shared<YoltSprite>();
    std::shared_ptr<displaytest::TestLeaf> content = displaytest::leaf("content", {0, 0, 100, 50});
    // Receives the entries of callbacks made by logs, in the order they ran.
    Log log;

    Rig() {
        sprite->addChild(content);
        sprite->setX(10);
        sprite->setY(10);
        current.stage().addChild(sprite);
    }
    // The effects and delayed calls are driven only by this juggler, so test time passes only
    // here.
    void advance(double seconds) { current.engine().juggler()->advanceTime(seconds); }
    // The callback captures this, so it must not run after the Rig is gone; the entry is captured
    // by value.
    YoltSprite::Callback logs(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }
};

}  // namespace

TEST(YoltSprite, HooksMustBeOverridden) {
    YoltSprite sprite;
    // Both hooks throw platform::Error until a subclass overrides them.
    EXPECT_EQ(testsupport::messageOf<platform::Error>([&] { sprite.update(1); }), "[ZembSprite] not override");
    EXPECT_EQ(testsupport::messageOf<platform::Error>([&] { sprite.getInfo(); }), "[ZembSprite] not override");
    // Home coordinates start as NaN and the name starts empty, until alignment or the setters give
    // them values.
    EXPECT_TRUE(std::isnan(sprite.zembX()) && std::isnan(sprite.zembY())) << "home is unset";
    EXPECT_FALSE(sprite.zembName().has_value());
}

TEST(YoltSprite, PerfectAlignMovesThePivotNotTheSpriteAndMakesThePlaceHome) {
    struct Case {
        const char* name;
        std::shared_ptr<platform::Rectangle> logicRect;
        const char* hAlign;
        const char* vAlign;
        double pivotX, pivotY;
    };
    // Worked case: for the logic rectangle (20, 10, 200, 100) centred, the pivot is 20 + 200 / 2 =
    // 120 and 10 + 100 / 2 = 60. The sprite then moves to 10 + 120 = 130 and 10 + 60 = 70, so the
    // drawn content stays where it was.
    const Case cases[] = {
        {"centre of the content", nullptr, "center", "center", 50, 25},
        {"right bottom of the content", nullptr, "right", "bottom", 100, 50},
        {"centre of a logic rectangle", std::make_shared<platform::Rectangle>(20, 10, 200, 100), "center", "center",
         120, 60},
        {"left top of a logic rectangle", std::make_shared<platform::Rectangle>(20, 10, 200, 100), "left", "top", 20,
         10},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        // Without a logic rectangle the alignment uses the 100 x 50 content, so the centre is (50,
        // 25).
        if (each.logicRect) rig.sprite->setLogicRect(each.logicRect);
        rig.sprite->perfectAlign(each.hAlign, each.vAlign);
        EXPECT_DOUBLE_EQ(rig.sprite->pivotX(), each.pivotX);
        EXPECT_DOUBLE_EQ(rig.sprite->pivotY(), each.pivotY);
        // The position is shifted by exactly the pivot, which cancels the pivot's visual offset.
        EXPECT_DOUBLE_EQ(rig.sprite->x(), 10 + each.pivotX);
        EXPECT_DOUBLE_EQ(rig.sprite->y(), 10 + each.pivotY);
        // Alignment also stores the new position as home.
        EXPECT_DOUBLE_EQ(rig.sprite->zembX(), rig.sprite->x());
        EXPECT_DOUBLE_EQ(rig.sprite->zembY(), rig.sprite->y());
    }

    Rig rig;
    rig.sprite->perfectAlign("middle", "center");
    // An unknown alignment name does not throw; it produces NaN for both the pivot and the
    // position.
    EXPECT_TRUE(std::isnan(rig.sprite->pivotX()) && std::isnan(rig.sprite->x())) << "an unknown name gives NaN";
}

TEST(YoltSprite, LogicRectangleAndBounds) {
    Rig rig;
    const auto own = std::make_shared<platform::Rectangle>(1, 2, 3, 4);
    rig.sprite->setLogicRect(own);
    // Shared pointers are compared by identity, so the sprite stores the given rectangle object
    // rather than a copy.
    EXPECT_EQ(rig.sprite->getLogicRect(), own) << "the rectangle itself";
    const auto other = displaytest::leaf("other", {5, 6, 70, 80});
    // Given a display object, the sprite takes that object's bounds as its logic rectangle.
    rig.sprite->setLogicRect(*other);
    EXPECT_EQ(*rig.sprite->getLogicRect(), platform::Rectangle(5, 6, 70, 80));

    Rig fresh;
    EXPECT_EQ(*fresh.sprite->getLogicRect(), platform::Rectangle(0, 0, 100, 50)) << "the content without one";
    fresh.sprite->setPivotX(50);
    fresh.sprite->setPivotY(25);
    // With the pivot at (50, 25), the bound of the 100 x 50 content in the sprite's own space
    // starts at (0 - 50, 0 - 25).
    EXPECT_EQ(fresh.sprite->zembBound(), platform::Rectangle(-50, -25, 100, 50));
}

TEST(YoltSprite, PopupPeaksWithItsMiddleFunctionAndComesBack) {
    Rig rig;
    // The sprite scales up to 1.5, runs the middle function at the peak, then returns to 1.0. The
    // samples below show no call at 0.04 s, the peak and the call by 0.08 s, a scale still above 1
    // at 0.38 s, and scale 1 again by 0.68 s.
    rig.sprite->popup(rig.logs("middle"), 1.5, 1.0, 0.0);
    // Popup centres the pivot on the content and records the compensated position 10 + 50 = 60 as
    // home.
    EXPECT_DOUBLE_EQ(rig.sprite->pivotX(), 50.0) << "aligned on the centre";
    EXPECT_DOUBLE_EQ(rig.sprite->zembX(), 60.0);
    rig.advance(0.04);
    EXPECT_TRUE(rig.log.empty());
    rig.advance(0.04);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.5);
    EXPECT_EQ(rig.log, (Log{"middle"}));
    rig.advance(0.3);
    EXPECT_GT(rig.sprite->scaleY(), 1.0);
    rig.advance(0.3);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleY(), 1.0);
}

TEST(YoltSprite, ASecondPopupCompletesTheFirstOneFirst) {
    Rig rig;
    rig.sprite->popup(rig.logs("first"), 1.5);
    rig.advance(0.04);
    // Starting a popup while one runs first finishes the running one: its middle function is
    // called and its scale returns to its start.
    rig.sprite->popup(rig.logs("second"), 2.0);
    EXPECT_EQ(rig.log, (Log{"first"})) << "the first middle function ran at once";
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0) << "the first popup ended at its starting scale";
    // The second popup reaches its 2.0 peak after the same 0.08 s as the first.
    rig.advance(0.08);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 2.0) << "the second starts from there";
    EXPECT_EQ(rig.log, (Log{"first", "second"}));
    rig.advance(0.6);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
    // Each middle function runs once only, so finishing the second popup adds no entry.
    EXPECT_EQ(rig.log, (Log{"first", "second"}));
}

TEST(YoltSprite, PopCentresThePivotInPlaceAndEndsAtScaleOne) {
    Rig rig;
    rig.sprite->setScaleX(0.5);
    rig.sprite->setScaleY(0.5);
    // The scale goes from 0.5 up to 1.2 within 0.05 s, calling the function there, and ends at 1.0
    // by 0.2 s.
    rig.sprite->pop(1.2, 0.2, 0.0, rig.logs("peak"));
    EXPECT_DOUBLE_EQ(rig.sprite->pivotX(), 50.0);
    // Like popup, pop centres the pivot and moves the sprite by 50, but it leaves home unset.
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 60.0);
    EXPECT_TRUE(std::isnan(rig.sprite->zembX())) << "home is not touched";
    rig.advance(0.05);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.2);
    EXPECT_EQ(rig.log, (Log{"peak"}));
    rig.advance(0.15);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
}

TEST(YoltSprite, ShakeIsIgnoredWhileShakingAndEndsWhereItStarted) {
    Rig rig;
    // While the first shake runs, the second call with 50 is ignored, and the setY made in between
    // is overridden.
    rig.sprite->shake(20);
    rig.sprite->setY(12);
    rig.sprite->shake(50);
    // x starts at 10 and swings by the first shake's 20 each way: 10 - 20 = -10, 10 + 20 = 30,
    // then back to 10.
    const double expected[] = {-10, 30, 10};  // after 0.1, 0.3 and 0.5 s
    const double steps[] = {0.1, 0.2, 0.2};
    for (int step = 0; step < 3; ++step) {
        rig.advance(steps[step]);
        EXPECT_DOUBLE_EQ(rig.sprite->x(), expected[step]) << "step " << step;
        EXPECT_DOUBLE_EQ(rig.sprite->y(), 10.0) << "the targets were fixed at the start";
    }
    // By 0.5 s the first shake is over, so this one starts its first leg at 10 - 5 = 5.
    rig.sprite->shake(5);
    rig.advance(0.1);
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 5.0) << "a new shake works once the first has ended";
}

TEST(YoltSprite, EffectsHoldTheSpriteOnlyWhileTheyRun) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the capture-less lambdas below convert to
        // it.
        void (*start)(YoltSprite&);
    };
    const Case cases[] = {
        {"popup", [](YoltSprite& sprite) { sprite.popup(); }},
        {"pop", [](YoltSprite& sprite) { sprite.pop(); }},
        {"shake", [](YoltSprite& sprite) { sprite.shake(); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        const std::weak_ptr<YoltSprite> watched = rig.sprite;
        each.start(*rig.sprite);
        // Removing the sprite from the stage and dropping the Rig's pointer leaves the running
        // effect as the only possible owner.
        rig.sprite->removeFromParent();
        rig.sprite.reset();
        rig.advance(0.1);
        EXPECT_FALSE(watched.expired()) << "the running effect holds it";
        // Sixty frames of 1/60 s add one second, which is past the end of every default effect.
        for (int frame = 0; frame < 60; ++frame) rig.advance(1.0 / 60);
        EXPECT_TRUE(watched.expired()) << "nothing holds it afterwards";
    }
}

// Each registered touch function runs once for every touch that began on the sprite and then
// ended. Two functions are registered, so an ended touch gives 2 calls and a touch that never ends
// gives 0.
TEST(YoltSprite, TouchEndCallbacksRunOncePerEndedTouchWhereverItEnds) {
    struct Case {
        const char* name;
        std::vector<std::string_view> phases;
        double endX;
        int expectedCalls;
    };
    const Case cases[] = {
        {"began on the content and ended far away", {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED}, 300, 2},
        {"ended on the content", {TouchPhase::BEGAN, TouchPhase::ENDED}, 20, 2},
        {"only moved", {TouchPhase::BEGAN, TouchPhase::MOVED}, 300, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        int calls = 0;
        rig.sprite->addTouchFn([&calls] { ++calls; });
        rig.sprite->addTouchFn([&calls] { ++calls; });
        vovuvuzo::TouchProcessor processor(rig.current.engine().stage());
        for (std::string_view phase : each.phases) {
            const bool began = phase == TouchPhase::BEGAN;
            // The touch begins at stage (20, 20), which lies inside the content spanning x 10 to
            // 110 and y 10 to 60. Later phases go to endX, and 300 is well outside.
            processor.enqueue(0, phase, began ? 20 : each.endX, 20);
            processor.advanceTime(1.0 / 60);
        }
        EXPECT_EQ(calls, each.expectedCalls);
        // The processor is disposed while the Rig's engine and stage still exist.
        processor.dispose();
    }
}

TEST(YoltSprite, TraceWhereReportsPlaceAndParent) {
    struct Case {
        const char* name;
        bool inParent;
        bool onStage;
        std::vector<std::string> lines;
    };
    // Shared start of the first trace line; the parent and scale parts follow it.
    const std::string first = "[Where] this: [object YoltSprite] visible: true alpha: 1 parent: ";
    const Case cases[] = {
        {"without parent", false, false, {first + "null scale: 1 - 1", "null"}},
        {"in a parent off the stage",
         true,
         false,
         {first + "[object Sprite] scale: 1 - 1", "[Bounds]  null",
          "[In parent, Top -> Bottom] [object TestLeaf]>[object YoltSprite]"}},
        {"on the stage",
         true,
         true,
         {first + "[object Sprite] scale: 1 - 1", "[Bounds]  (x=-10, y=-10, w=10, h=10)",
          "[In parent, Top -> Bottom] [object TestLeaf]>[object YoltSprite]"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        displaytest::CurrentEngine current;
        auto parent = displaytest::sprite("parent");
        auto sprite = std::make_shared<YoltSprite>();
        sprite->setX(10);
        sprite->setY(10);
        // The leaf is added before the sprite, so it is listed first in the parent's children
        // line.
        parent->addChild(displaytest::leaf("under"));
        if (each.inParent) parent->addChild(sprite);
        if (each.onStage) current.stage().addChild(parent);
        testsupport::TraceCapture traces;
        // Without a parent the output is two lines; with a parent it is three, the second giving
        // the stage bounds, or null when off the stage.
        sprite->traceWhere();
        EXPECT_EQ(traces.lines(), each.lines);
    }

    Rig rig;
    testsupport::TraceCapture traces;
    // With an offset, the report is deferred until the juggler has advanced that many seconds.
    rig.sprite->traceWhere(0.5);
    EXPECT_TRUE(traces.lines().empty());
    rig.advance(0.5);
    EXPECT_EQ(traces.lines().size(), 3u) << "reported after the offset";
}

TEST(YoltSprite, TestShowRectAddsARedRectangleOneSecondLater) {
    Rig rig;
    rig.sprite->testShowRect();
    // Nothing is added before the full second has passed.
    rig.advance(0.9);
    ASSERT_EQ(rig.sprite->numChildren(), 1);
    rig.advance(0.1);
    ASSERT_EQ(rig.sprite->numChildren(), 2);
    const auto quad = std::dynamic_pointer_cast<vovuvuzo::Quad>(rig.sprite->getChildAt(1));
    ASSERT_NE(quad, nullptr);
    // The debug quad covers the content's bounds, is red at alpha 0.2 and takes no touches, so it
    // does not change hit testing.
    EXPECT_EQ(quad->bounds(), platform::Rectangle(0, 0, 100, 50));
    EXPECT_EQ(quad->color(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(quad->alpha(), 0.2);
    EXPECT_FALSE(quad->touchable());

    displaytest::CurrentEngine current;
    // A sprite with no children has no area to outline.
    auto empty = std::make_shared<YoltSprite>();
    testsupport::TraceCapture traces;
    empty->testShowRect();
    current.engine().juggler()->advanceTime(1.0);
    EXPECT_EQ(empty->numChildren(), 0) << "no rectangle without an area";
    ASSERT_EQ(traces.lines().size(), 1u);
    // Instead of a rectangle, a single warning line starting with [!] is traced.
    EXPECT_TRUE(traces.lines()[0].starts_with("[!]"));
}

TEST(YoltSprite, HomeMovesAndClosing) {
    Rig rig;
    rig.sprite->setZembX(1);
    rig.sprite->setZembY(2);
    // With a null registry, change leaves the position as it was.
    rig.sprite->change(nullptr, {});
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 10.0) << "change without a registry does nothing";
    // hide with a null registry still moves the sprite to its home (1, 2), but leaves it in its
    // parent.
    rig.sprite->hide(nullptr, {});
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 1.0);
    EXPECT_DOUBLE_EQ(rig.sprite->y(), 2.0);
    EXPECT_NE(rig.sprite->parent(), nullptr) << "hide without a registry leaves it on screen";

    rig.sprite->close();
    EXPECT_EQ(rig.sprite->parent(), nullptr);
    // The test never added a touch listener, so this one belongs to the sprite itself; close
    // removes the sprite from its parent but keeps that listener.
    EXPECT_TRUE(rig.sprite->hasEventListener(vovuvuzo::TouchEvent::TOUCH)) << "closing does not dispose";
    // A second close, with no parent left, does not throw, and display still answers the sprite
    // itself.
    rig.sprite->close();
    EXPECT_EQ(rig.sprite->display(), rig.sprite);
}
