/*
 * Checks how the engine runs each native frame: the order of touches, enterFrame, juggler and
 * drawing; how passed time is measured and capped; what stop, suspended rendering and catch-up
 * steps do; the clear-to-present call sequence; recovery after a render error or a lost context;
 * and back-buffer setup from the viewport. Most tests build a FrameRig, which runs one turn so a
 * context exists, puts a logging animatable and a Mover on the juggler, and clears the log. Frames
 * are then driven by moving a manual clock and dispatching the native stage's enterFrame. The
 * checks read the shared log, the animatable's recorded times, and the recording context's calls
 * and present count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/core/EngineTestSupport.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/render/RenderSupport.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/gpu/Stage3D.h"
#include "support/ManualRealTime.h"

namespace {

using enginetest::Log;
using enginetest::LoggingAnimatable;
using testsupport::HeadlessEngine;
using vovuvuzo::Event;
using vovuvuzo::EventListener;

// Moves the engine's root a little at every step, so that every frame has something new to draw.
class Mover : public vovuvuzo::IAnimatable {
public:
    explicit Mover(vovuvuzo::Vovuvuzo& engine) : mEngine(engine) {}
    // The passed time is ignored: every step moves the root by exactly one pixel, whatever its
    // length. If the engine has no root yet, the step does nothing.
    void advanceTime(double) override {
        if (const auto& root = mEngine.root()) root->setX(root->x() + 1.0);
    }

private:
    vovuvuzo::Vovuvuzo& mEngine;
};

// An engine whose scene moves at every step it advances.
struct FrameRig {
    enginetest::Switches switches;
    // Collects traced messages; the unbalanced-pop test looks up its error here.
    testsupport::TraceCapture traces;
    Log log;
    // Members are built in declaration order, so `log` exists before the rig's logging root class
    // is created and starts writing into it.
    HeadlessEngine rig{HeadlessEngine::Options{.rootClass = enginetest::loggingRoot(log)}};
    // Logs "juggler" each time it is advanced and keeps each passed time in `times`, so tests can
    // check both order and amounts.
    std::shared_ptr<LoggingAnimatable> animatable = std::make_shared<LoggingAnimatable>(log, "juggler");

    FrameRig() {
        // The first turn brings the context. The juggler entries are added after it, and the log
        // is cleared, so each test sees only its own frames.
        rig.runTurns(1);
        engine().juggler()->add(animatable);
        engine().juggler()->add(std::make_shared<Mover>(engine()));
        log.clear();
    }
    vovuvuzo::Vovuvuzo& engine() { return rig.engine(); }
    platform::RecordingContext3D& context() { return *rig.context(); }
    // One native frame after `milliseconds` of the clock.
    void frameAfter(double milliseconds) {
        // The clock moves before the frame is dispatched, so the frame measures exactly this gap.
        rig.clock().advanceBy(milliseconds);
        rig.nativeStage().dispatchEnterFrame();
    }
};

TEST(VovuvuzoFrame, TouchesThenEnterFrameThenJugglerThenRender) {
    FrameRig f;
    ASSERT_NE(f.rig.context(), nullptr) << "the context arrives with the first turn";
    f.engine().stage()->addEventListener(vovuvuzo::TouchEvent::TOUCH,
                                         EventListener::of([&f] { f.log.push_back("touch"); }));
    f.engine().root()->addEventListener(Event::ENTER_FRAME, EventListener::of([&f] { f.log.push_back("enterFrame"); }));
    f.engine().start();
    // The touch is only queued here; the next turn handles it ahead of the enter-frame listeners,
    // the juggler and rendering.
    f.rig.nativeStage().mouseDown(100, 100);
    f.rig.runTurns(1);
    EXPECT_EQ(f.log, (Log{"touch", "enterFrame", "juggler", "render"}));
}

TEST(VovuvuzoFrame, PassedTimeCountsFromStartAndIsCappedAtOneSecond) {
    FrameRig f;
    // This frame comes before start(), so it advances nothing, and its 5 s are not counted
    // afterwards because the first started frame measures from start().
    f.frameAfter(5000);
    EXPECT_TRUE(f.animatable->times.empty()) << "nothing advances before start";
    f.engine().start();
    const struct {
        double gapMilliseconds;
        double passedTime;
    } frames[] = {{100, 0.1}, {1500, 1.0}, {16, 0.016}, {999, 0.999}, {60000, 1.0}};
    for (const auto& frame : frames) f.frameAfter(frame.gapMilliseconds);
    ASSERT_EQ(f.animatable->times.size(), std::size(frames));
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i) + " after " + std::to_string(frames[i].gapMilliseconds) + " ms");
        EXPECT_NEAR(f.animatable->times[i], frames[i].passedTime, 1e-12)
            << "the first frame measures from start(), later ones from the previous frame, at most 1 s";
    }
}

// A stopped engine rests the native stage, so that a window runs no steps meanwhile; starting wakes it.
TEST(VovuvuzoFrame, StopKeepsDrawingAndSuspendDrawsNothingBothRestingTheNativeStage) {
    FrameRig f;
    const struct {
        const char* state;
        std::function<void(vovuvuzo::Vovuvuzo&)> enter;
        bool advances;
        bool draws;
        bool rests;
    } states[] = {
        {"before start", [](vovuvuzo::Vovuvuzo&) {}, false, false, false},
        {"started", [](vovuvuzo::Vovuvuzo& engine) { engine.start(); }, true, true, false},
        {"stopped", [](vovuvuzo::Vovuvuzo& engine) { engine.stop(); }, false, true, true},
        {"stopped with rendering suspended", [](vovuvuzo::Vovuvuzo& engine) { engine.stop(true); }, false, false,
         true},
        {"started again", [](vovuvuzo::Vovuvuzo& engine) { engine.start(); }, true, true, false},
    };
    // The rows run in order against the same engine, so each row's change starts from the state
    // the previous row left. For example, "started again" wakes an engine that was stopped with
    // rendering suspended.
    for (const auto& state : states) {
        SCOPED_TRACE(state.state);
        state.enter(f.engine());
        EXPECT_EQ(f.rig.nativeStage().atRest(), state.rests);
        // Something drawn changes before each frame, as an event may change it while stopped.
        f.engine().root()->setY(f.engine().root()->y() + 1.0);
        f.log.clear();
        // The present count is read fresh for each row, so the difference counts only this row's
        // frame.
        const int presents = f.context().presentCount();
        f.frameAfter(16);
        EXPECT_EQ(enginetest::count(f.log, "juggler"), state.advances ? 1 : 0);
        EXPECT_EQ(enginetest::count(f.log, "render"), state.draws ? 1 : 0);
        EXPECT_EQ(f.context().presentCount() - presents, state.draws ? 1 : 0);
    }
}

TEST(VovuvuzoFrame, AStepRunToCatchUpAdvancesByItsTimeButDrawsNothing) {
    FrameRig f;
    f.engine().start();
    // The native stage now reports its steps as not shown, the way a run loop marks steps run only
    // to catch up.
    f.rig.nativeStage().setDrawsFrame(false);
    // The first pass runs started and the second stops the engine. A catch-up step advances the
    // juggler only while started, and it never renders or presents.
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started" : "stopped");
        if (!started) f.engine().stop();
        f.log.clear();
        const int presents = f.context().presentCount();
        f.frameAfter(16);
        EXPECT_EQ(enginetest::count(f.log, "juggler"), started ? 1 : 0);
        EXPECT_EQ(enginetest::count(f.log, "render"), 0);
        EXPECT_EQ(f.context().presentCount(), presents);
    }
    // Only the started pass reached the juggler, so exactly one time was recorded: its 16 ms, or
    // 0.016 s.
    ASSERT_EQ(f.animatable->times.size(), 1u);
    EXPECT_NEAR(f.animatable->times[0], 0.016, 1e-12) << "the step advances by its time";
    f.rig.nativeStage().setDrawsFrame(true);
    // The engine is still stopped here. The frame is shown, so it renders, as a stopped engine
    // keeps drawing.
    f.frameAfter(16);
    EXPECT_EQ(enginetest::count(f.log, "render"), 1) << "the step whose frame is shown draws";
}

// In a window the run loop runs several steps before a frame when frames come slowly, only the last
// one drawn. The play logic listens to the stage's "enterFrame" while tweens and delayed calls run
// on the juggler: both must see every step, each by the step's time, or play would slow against
// the animations when frames do.
TEST(VovuvuzoFrame, EveryStepRaisesTheStagesEnterFrameAndAdvancesTheJugglerDrawnOrNot) {
    FrameRig f;
    testsupport::ManualRealTime realTime;
    std::vector<double> enterFrameTimes;
    f.engine().stage()->addEventListener(Event::ENTER_FRAME, EventListener::of([&f, &enterFrameTimes](Event& event) {
                                             f.log.push_back("enterFrame");
                                             enterFrameTimes.push_back(event.data().toNumber());
                                         }));
    f.engine().start();
    // start() ran within a step; the game's clock moves once that step is over.
    f.rig.clock().advanceFrames(1);
    constexpr int FRAMES = 3;
    constexpr int STEPS = 5;
    for (int frame = 0; frame < FRAMES; ++frame) {
        // Each frame lasts 1000/12 ≈ 83.33 ms and is split into 5 steps of about 16.67 ms, or 1/60
        // s. Only the last step of each frame draws.
        realTime.drawFrame(f.rig.nativeStage(), f.rig.clock(), 1000.0 / 12.0, STEPS);
    }
    Log expected;
    for (int frame = 0; frame < FRAMES; ++frame) {
        for (int step = 0; step < STEPS; ++step) expected.insert(expected.end(), {"enterFrame", "juggler"});
        expected.push_back("render");
    }
    EXPECT_EQ(f.log, expected) << "each step, drawn or run to catch up: the stage's enterFrame, then the juggler; "
                                  "each frame drawn once";
    ASSERT_EQ(enterFrameTimes.size(), static_cast<std::size_t>(FRAMES * STEPS));
    // Comparing the two vectors exactly means the stage's listeners and the juggler got the same
    // passed time at every step.
    EXPECT_EQ(enterFrameTimes, f.animatable->times) << "the stage's listeners and the juggler advance in step";
    for (std::size_t step = 0; step < enterFrameTimes.size(); ++step) {
        EXPECT_NEAR(enterFrameTimes[step], 1.0 / 60.0, 0.001) << "step " << step << " advances by its 1/60 s";
    }
}

TEST(VovuvuzoFrame, AFrameClearsToTheStageColourDrawsAndPresents) {
    FrameRig f;
    f.engine().stage()->setColor(0x336699);
    f.engine().start();
    f.context().clearCalls();
    f.frameAfter(16);
    // The expected calls are render-state setup, the back buffer as target, a scissor reset, clear
    // and present. Nothing is drawn in between because the stage has no children.
    const std::vector<std::string> expected = {"setDepthTest",          "setCulling",          "setStencilReferenceValue",
                                               "setScissorRectangle",   "setRenderToBackBuffer", "setScissorRectangle",
                                               "clear",                 "present"};
    EXPECT_EQ(f.context().operations(), expected) << "an empty tree draws nothing between clear and present";
    ASSERT_EQ(f.context().calls().size(), expected.size());
    EXPECT_EQ(f.context().calls()[0].arguments, "false, always");
    EXPECT_EQ(f.context().calls()[1].arguments, "none");
    EXPECT_EQ(f.context().calls()[2].arguments, "0, 255, 255");
    // 0x336699 splits into channels 0x33, 0x66 and 0x99, which are 51, 102 and 153 out of 255,
    // giving 0.2, 0.4 and 0.6. Only the first 18 characters, the colour and alpha, are compared.
    EXPECT_EQ(f.context().calls()[6].arguments.substr(0, 18), "0.2, 0.4, 0.6, 1, ") << "stage colour, opaque";
}

TEST(VovuvuzoFrame, AnUnbalancedPopDuringAFrameIsReportedAndTheNextFrameDraws) {
    FrameRig f;
    f.engine().start();
    // A child with empty bounds whose render pops the matrix stack eight times, with no pushes of
    // its own.
    struct Popper : vovuvuzo::DisplayObject {
        platform::Rectangle& getBounds(const DisplayObject*, platform::Rectangle& result) const override {
            result.setEmpty();
            return result;
        }
        // Pops more than its parents pushed.
        void render(vovuvuzo::RenderSupport& support, double) override {
            for (int pop = 0; pop < 8; ++pop) support.popMatrix();
        }
    };
    const auto popper = std::make_shared<Popper>();
    f.engine().stage()->addChild(popper);
    const int presents = f.context().presentCount();
    f.frameAfter(16);
    EXPECT_TRUE(f.traces.contains("popMatrix without a matching pushMatrix"))
        << "the error is traced at the platform boundary";
    // The error ends the frame before present, so the count stays the same.
    EXPECT_EQ(f.context().presentCount(), presents) << "the failed frame is not presented";
    // Once the faulty child is removed, nothing carries over: the next frame presents normally.
    popper->removeFromParent();
    f.frameAfter(16);
    EXPECT_EQ(f.context().presentCount(), presents + 1) << "the next frame draws again";
}

TEST(VovuvuzoFrame, NothingHappensWhileTheContextIsLostUntilANewOneIsInitialised) {
    FrameRig f;
    f.engine().start();
    f.frameAfter(16);
    // The lost context is kept here because rig.context() points to the replacement after the next
    // turn.
    auto* const lostContext = f.rig.context();
    const int presents = lostContext->presentCount();
    f.engine().stage3D()->simulateContextLoss();
    f.log.clear();
    for (int frame = 0; frame < 3; ++frame) f.frameAfter(16);
    EXPECT_FALSE(f.engine().contextValid());
    EXPECT_TRUE(f.log.empty()) << "no touches, enter frames, juggler or drawing while the context is lost";
    EXPECT_EQ(lostContext->presentCount(), presents);

    // A turn lets the platform hand over and initialise a new context.
    f.rig.runTurns(1);
    ASSERT_TRUE(f.engine().contextValid()) << "the new context is initialised";
    f.log.clear();
    const int newPresents = f.rig.context()->presentCount();
    f.frameAfter(16);
    // This test adds no touch or enterFrame listeners, so only the juggler and render entries
    // appear.
    EXPECT_EQ(f.log, (Log{"juggler", "render"}));
    EXPECT_EQ(f.rig.context()->presentCount(), newPresents + 1) << "frames go on in the new context";
}

TEST(VovuvuzoFrame, TheViewportConfiguresTheBackBufferOnlyWhenItChanges) {
    FrameRig f;
    f.engine().stage()->setStageWidth(375);
    f.engine().stage()->setStageHeight(667);
    f.engine().start();
    auto backBufferCalls = [&f] {
        std::vector<std::string> calls;
        for (const auto& call : f.context().calls()) {
            if (call.operation == "configureBackBuffer") calls.push_back(call.arguments);
        }
        f.context().clearCalls();
        return calls;
    };
    // Clears the configure calls made during setup and start(), so later checks see only calls
    // caused by viewport or anti-aliasing changes.
    backBufferCalls();
    f.frameAfter(16);
    EXPECT_TRUE(backBufferCalls().empty()) << "an unchanged viewport leaves the back buffer alone";

    // The viewport starts at x = -100, partly off the native stage. The test expects the Stage3D
    // at x 0 and a 750×1134 buffer, but the overlay keeps the unclipped -100.
    f.engine().viewPort().setTo(-100, 200, 1000, 2000);
    f.frameAfter(16);
    EXPECT_EQ(backBufferCalls(), (std::vector<std::string>{"32, 32, 0, true, false", "750, 1134, 0, true, false"}))
        << "a small buffer first (baselineConstrained), then the viewport clipped to the native stage";
    EXPECT_EQ(f.engine().stage3D()->x(), 0);
    EXPECT_EQ(f.engine().stage3D()->y(), 200);
    EXPECT_EQ(f.engine().backBufferWidth(), 750);
    EXPECT_EQ(f.engine().backBufferHeight(), 1134);
    EXPECT_EQ(f.engine().stage()->stageWidth(), 375) << "the stage keeps its size";
    // The stage stays 375 wide, so content scales by the viewport width over the stage width:
    // 1000/375 ≈ 2.667.
    EXPECT_DOUBLE_EQ(f.engine().contentScaleFactor(), 1000.0 / 375);

    const platform::Sprite& overlay = *f.engine().nativeOverlay();
    EXPECT_EQ(overlay.x(), -100);
    EXPECT_EQ(overlay.y(), 200);
    EXPECT_DOUBLE_EQ(overlay.scaleX(), 1000.0 / 375);
    EXPECT_DOUBLE_EQ(overlay.scaleY(), 2000.0 / 667);

    // Changing anti-aliasing reconfigures straight away, with no frame: the same two calls as
    // before, now with 2 samples.
    f.engine().setAntiAliasing(2);
    EXPECT_EQ(backBufferCalls(), (std::vector<std::string>{"32, 32, 2, true, false", "750, 1134, 2, true, false"}))
        << "anti-aliasing reconfigures at once";
}

TEST(VovuvuzoFrame, AnOverlayFollowsTheViewportEvenBeforeAContextExists) {
    enginetest::Switches switches;
    testsupport::TraceCapture traces;
    // No turn is run here, so no context ever arrives. Only the viewport drives the overlay.
    HeadlessEngine rig{HeadlessEngine::Options{.viewPort = platform::Rectangle(10, 20, 375, 667)}};
    EXPECT_EQ(rig.engine().nativeOverlay()->parent(), &rig.nativeStage()) << "the overlay is on the native stage";
    rig.engine().viewPort().setTo(30, 40, 750, 1334);
    rig.nativeStage().dispatchEnterFrame();
    ASSERT_EQ(rig.engine().context(), nullptr);
    EXPECT_EQ(rig.engine().nativeOverlay()->x(), 30);
    EXPECT_EQ(rig.engine().nativeOverlay()->y(), 40);
    // 750 over the initial viewport width of 375 gives a scale of 2.0.
    EXPECT_DOUBLE_EQ(rig.engine().nativeOverlay()->scaleX(), 2.0);
}

}  // namespace
