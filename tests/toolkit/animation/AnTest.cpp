/*
 * Tests of the toolkit's An controller, driven on a real engine's juggler. Each test builds a Rig,
 * sets show, hide, pop, change or position settings, starts one, and advances the juggler by
 * chosen seconds. It then checks the sprite's scale, position and alpha and the order of the
 * logged callbacks. Beyond tween values, the tests fix several behaviours: how stop finishes or
 * forgets running tweens, and how a new animation ends the running one depending on canBreak. They
 * also cover how positions are picked by index or name, the verbose trace format, and that a
 * controller lives only as long as its tweens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/Juggler.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"
#include "support/DisplayTestSupport.h"
#include "support/ErrorMessage.h"
#include "support/TraceCapture.h"
#include "toolkit/animation/An.h"
#include "toolkit/animation/ZembGrammar.h"
#include "toolkit/display/YoltSprite.h"

using displaytest::Log;
using yolt::An;
using yolt::YoltSprite;

namespace {

// A toolkit sprite with 100 x 50 content at (10, 10) on the stage of a current engine, and a
// controller over it whose callbacks log their names.
struct Rig {
    // Declared first, so the engine is made before the sprite and controller and destroyed after
    // them.
    displaytest::CurrentEngine current;
    std::shared_ptr<YoltSprite> sprite = std::make_shared<YoltSprite>();
    std::shared_ptr<An> an;
    Log log;

    Rig() {
        // The 100 x 50 content gives the centre 50, 25 that the show test expects the pivot and
        // home to move by.
        sprite->addChild(displaytest::leaf("content", {0, 0, 100, 50}));
        sprite->setX(10);
        sprite->setY(10);
        current.stage().addChild(sprite);
        // The controller is made once the sprite is on the stage; the callbacks capture this, so
        // they log into this Rig's log.
        an = std::make_shared<An>(sprite);
        an->onComplete = [this] { log.push_back("complete"); };
        an->onComplete2 = [this] { log.push_back("complete2"); };
        an->onComplete3 = [this] { log.push_back("complete3"); };
        an->onPopup = [this] { log.push_back("popup"); };
    }

    // The controller's tweens run on this juggler, so this is the only clock the tests move.
    void advance(double seconds) { current.engine().juggler()->advanceTime(seconds); }
};

}  // namespace

TEST(An, NullSpriteIsAnArgumentErrorWithoutMessage) {
    // messageOf catches the expected exception type and yields its message, which here must be
    // empty.
    EXPECT_EQ(testsupport::messageOf<platform::ArgumentError>([] { An controller(nullptr); }), "");
}

TEST(An, ShowWithOnlyHideSettingsPlaysTheHideBackwards) {
    Rig rig;
    rig.sprite->setZembX(10);
    rig.sprite->setZembY(10);
    rig.an->setHideScale(0.8, 0.8);
    rig.an->setHideAdvanced(0.1, 0.0, "linear");

    // Only hide settings exist, so show plays them backwards: it starts at 0.8 and moves the pivot
    // to the centre, 50, 25. x shifts by the same 50 to 60 to keep the picture in place, and the
    // home moves to 60, 35.
    rig.an->show();
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 0.8) << "starts at the hide scale";
    EXPECT_DOUBLE_EQ(rig.sprite->pivotX(), 50.0) << "the pivot moves to the centre";
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 60.0) << "and the sprite with it";
    EXPECT_DOUBLE_EQ(rig.sprite->zembX(), 60.0) << "and so does its home";
    EXPECT_DOUBLE_EQ(rig.sprite->zembY(), 35.0);
    rig.advance(0.05);
    // Halfway through the 0.1 s linear tween: 0.8 + 0.2 x 0.5 = 0.9.
    EXPECT_NEAR(rig.sprite->scaleY(), 0.9, 1e-9);
    EXPECT_TRUE(rig.log.empty());
    rig.advance(0.05);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
    EXPECT_EQ(rig.log, (Log{"complete", "complete2", "complete3"}));
    EXPECT_FALSE(rig.an->busy());
}

TEST(An, ShowAndHideMoveAndFadeBetweenTheOffStateAndTheOrigin) {
    struct Case {
        const char* name;
        bool show;
        double startX, startAlpha, endX, endAlpha;
    };
    const Case cases[] = {
        // fade -1: alpha is clamped, so a show starts at 0
        {"show comes in from the off state", true, -100, 0.0, 10, 1.0},
        {"hide goes out to the off state", false, 10, 1.0, -100, 0.0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        rig.an->setShowFrom(-100, 10);
        rig.an->setShowAdvanced(0.4, 0.0, "linear");
        // Both cases share the same show settings: show runs from -100 in to the origin 10, and
        // hide runs from 10 out to -100.
        each.show ? rig.an->show() : rig.an->hide();
        EXPECT_DOUBLE_EQ(rig.sprite->x(), each.startX);
        EXPECT_DOUBLE_EQ(rig.sprite->alpha(), each.startAlpha);
        rig.advance(0.4);
        EXPECT_DOUBLE_EQ(rig.sprite->x(), each.endX);
        EXPECT_DOUBLE_EQ(rig.sprite->alpha(), each.endAlpha);
    }
}

TEST(An, HideIgnoresTheDelayThatShowWaitsFor) {
    Rig rig;
    rig.an->setHideScale(0.5, 0.5);
    rig.an->setHideAdvanced(0.2, 0.5, "linear");
    rig.an->hide();
    // After 0.2 s the hide is already done, so the 0.5 s delay was skipped; the show below needs
    // 0.5 + 0.2 s.
    rig.advance(0.2);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 0.5) << "hide started at once";

    rig.an->show();
    rig.advance(0.2);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 0.5) << "show still waits for its delay";
    rig.advance(0.5);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
}

TEST(An, PopRisesToItsPeakThenFallsBack) {
    Rig rig;
    rig.an->setPopFactor(1.3);
    rig.an->setPopAdvanced(1.0, 0.0, "easeOutBounce");
    rig.an->pop();
    // The checks below put the rise in the first quarter of the 1 s (0.25 s, linear) and the fall
    // in the other 0.75 s. At 0.125 s the rise is half done: 1 + 0.3 / 2 = 1.15.
    rig.advance(0.125);
    EXPECT_NEAR(rig.sprite->scaleX(), 1.15, 1e-9) << "linear rise";
    rig.advance(0.125);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.3);
    // onPopup fires at the peak; a pop logs only "complete" at the end, not complete2 or
    // complete3.
    EXPECT_EQ(rig.log, (Log{"popup"}));
    rig.advance(0.75);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleY(), 1.0);
    EXPECT_EQ(rig.log, (Log{"popup", "complete"}));
    EXPECT_FALSE(rig.an->busy());
}

TEST(An, StopFinishesEveryRunningTweenWithItsCallbacks) {
    Rig rig;
    rig.an->setPopFactor(1.3);
    rig.an->setPopAdvanced(1.0, 0.0, "easeOutBounce");
    rig.an->pop();
    rig.advance(0.1);
    ASSERT_TRUE(rig.an->busy());

    // stop jumps each running tween to its end and runs its callbacks, popup included, although
    // the peak was never reached in time.
    rig.an->stop();
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
    EXPECT_EQ(rig.log, (Log{"popup", "complete"}));
    EXPECT_FALSE(rig.an->busy());
    rig.advance(1.0);
    EXPECT_EQ(rig.log, (Log{"popup", "complete"})) << "nothing runs twice";
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
}

TEST(An, StopLeavesATweenInItsDelayRunningLater) {
    Rig rig;
    rig.an->setShowScale(0.5, 0.5);
    rig.an->setShowAdvanced(0.2, 0.5, "linear");
    rig.an->show();
    rig.advance(0.1);

    // Still inside its 0.5 s delay, the tween is dropped by the controller but not removed from
    // the juggler; by 0.1 + 0.6 = 0.7 s it has finished and run its callbacks.
    rig.an->stop();
    EXPECT_FALSE(rig.an->busy()) << "the controller forgets it";
    EXPECT_TRUE(rig.log.empty()) << "it did not complete";
    rig.advance(0.6);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0) << "it ran on the juggler";
    EXPECT_EQ(rig.log, (Log{"complete", "complete2", "complete3"}));
}

TEST(An, ANewAnimationFinishesTheRunningOneUnlessItCannotBreak) {
    for (const bool canBreak : {true, false}) {
        SCOPED_TRACE(canBreak ? "canBreak" : "cannot break");
        Rig rig;
        rig.an->setCanBreak(canBreak);
        rig.an->setShowFrom(-100, 10, 1);
        rig.an->setShowAdvanced(1.0, 0.0, "linear");
        rig.an->show();
        rig.advance(0.5);
        // With canBreak the show is finished at once and the change runs from 10; 105 is midway to
        // 200. Without it, the show is halfway from -100 to 10 (-45) and the change is dropped.
        rig.an->changeTo(200, 10);
        if (canBreak) {
            EXPECT_DOUBLE_EQ(rig.sprite->x(), 10.0) << "the show was finished";
            EXPECT_EQ(rig.log, (Log{"complete", "complete2", "complete3"}));
            rig.advance(0.1);
            EXPECT_DOUBLE_EQ(rig.sprite->x(), 105.0) << "halfway of the 0.2 s linear change";
        } else {
            EXPECT_DOUBLE_EQ(rig.sprite->x(), -45.0) << "the show goes on";
            rig.advance(0.5);
            EXPECT_DOUBLE_EQ(rig.sprite->x(), 10.0) << "and the change never started";
            EXPECT_EQ(rig.log, (Log{"complete", "complete2", "complete3"}));
        }
    }
}

TEST(An, PositionsAreChosenByIndexOrNameAndUnknownOnesPickTheDefault) {
    struct Case {
        const char* name;
        platform::Value selector;
        double expectedX;
    };
    const Case cases[] = {
        {"index 1", 1, 100},
        {"index 2.0", 2.0, 200},
        {"registered name", "far", 200},
        {"unknown name", "nowhere", 10},
        {"index out of range", 7, 10},
        {"a fractional number keeps the last position", 1.5, 200},
        {"true keeps the last position", true, 200},
        {"null keeps the last position", nullptr, 200},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        rig.an->addPosi(100, 10, "near");
        rig.an->addPosi(200, 10, "far");
        // Moving to "far" first lets the cases tell "keeps the last position" (200) apart from a
        // return to the default at 10.
        rig.an->changePosi("far");
        rig.advance(0.2);
        rig.an->changePosi(each.selector);
        rig.advance(0.2);
        EXPECT_DOUBLE_EQ(rig.sprite->x(), each.expectedX);
    }
}

TEST(An, AddedPositionsCarryCopiesOfTheDefaultSettings) {
    Rig rig;
    rig.an->setHideScale(0.5, 0.5);
    // addPosi returns the new position's index: 0 is the default, so this one is 1.
    EXPECT_EQ(rig.an->addPosi(10, 10, "copy"), 1);
    rig.an->setHideAdvanced(0.4, 0.0, "linear");  // the setters now write to the copy

    rig.an->hide("copy");
    rig.advance(0.4);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 0.5) << "the copy carries the scale set before it was added";
    // The default position has the same 0.5 hide scale but its own 0.2 s timing, which the 0.2 s
    // advance must cover.
    rig.an->hide(0);
    rig.advance(0.2);
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 0.5) << "the default position kept its own 0.2 s timing";
}

TEST(An, AKindWithoutSettingsOnlyFinishesTheRunningTweens) {
    Rig rig;
    rig.an->changeTo(110, 10);
    // Neither change nor pop has settings, so pop only finishes the running change: x jumps to 110
    // and complete is logged once.
    rig.an->pop();
    EXPECT_DOUBLE_EQ(rig.sprite->x(), 110.0);
    EXPECT_EQ(rig.log, (Log{"complete"}));
    EXPECT_FALSE(rig.an->busy());
}

TEST(An, VerboseStopReportsEachTweenItFinishes) {
    Rig rig;
    testsupport::TraceCapture traces;
    yolt::ZembGrammar::setVerbose(true);
    rig.an->setPopFactor(2);
    rig.an->setPopAdvanced(1.0);
    rig.an->pop();
    rig.advance(0.1);
    rig.an->stop();
    yolt::ZembGrammar::setVerbose(false);
    // Each line gives the step's index / count and its elapsed time / duration; the pop of 1 s
    // splits into 0.25 and 0.75, and the second step had not started.
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{"[An] stop an AN: 1 / 2 at time: 0.1 / 0.25",
                                                        "[An] stop an AN: 2 / 2 at time: 0 / 0.75"}));
}

TEST(An, ACallbackThatThrowsInsideStopLeavesTheListConsistent) {
    Rig rig;
    rig.an->setPopFactor(2);
    rig.an->onPopup = [] { throw std::runtime_error("peak"); };
    rig.an->pop();
    // The exception escapes from the first step's callback; the second stop must complete the
    // remaining step once and leave the controller idle.
    EXPECT_THROW(rig.an->stop(), std::runtime_error);
    EXPECT_TRUE(rig.an->busy()) << "the second step still runs";
    rig.an->stop();
    EXPECT_EQ(rig.log, (Log{"complete"})) << "the second step completed exactly once";
    EXPECT_FALSE(rig.an->busy());
    EXPECT_DOUBLE_EQ(rig.sprite->scaleX(), 1.0);
}

TEST(An, AControllerNobodyKeepsLivesAsLongAsItsTweensAndHoldsNothingAfterwards) {
    Rig rig;
    std::weak_ptr<An> controller = rig.an;
    std::weak_ptr<YoltSprite> sprite = rig.sprite;
    rig.an->setPopFactor(2);
    rig.an->pop();
    rig.an.reset();
    rig.advance(0.1);
    // The default pop settings finish both steps within the 0.3 s advanced; then the juggler drops
    // the tweens, the controller's last owners.
    EXPECT_FALSE(controller.expired()) << "its tweens hold it";
    rig.advance(0.2);
    EXPECT_EQ(rig.log, (Log{"popup", "complete"}));
    EXPECT_TRUE(controller.expired());
    rig.sprite->removeFromParent();
    // Once the stage lets the sprite go, nothing else holds it: neither the controller nor its
    // tweens kept it alive.
    rig.sprite.reset();
    EXPECT_TRUE(sprite.expired());
}
