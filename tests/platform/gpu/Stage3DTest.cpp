/*
 * Tests for Stage3D. A context request is expected to be answered only on a later MainLoop turn,
 * as a context3DCreate event or as error 3702. The tests also cover listener priority and
 * stopping, failures raised inside the request call, and what happens to the old context on loss,
 * dispose or replacement. The fixture drains the main loop before each test, and watch() records
 * every event the stage raises into seen, so each test can compare one ordered list of what was
 * announced.
 */
#include "platform/gpu/Stage3D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/util/Error.h"
#include "platform/util/ErrorEvent.h"
#include "platform/util/Listener.h"

namespace {

using platform::ErrorEvent;
using platform::MainLoop;
using platform::NativeEvent;
using platform::Stage3D;
using NativeListener = platform::Listener<NativeEvent&>;

class Stage3DTest : public ::testing::Test {
protected:
    // Running pending work first keeps callbacks queued by an earlier test from being delivered
    // during this one.
    void SetUp() override { MainLoop::runPending(); }

    // Every event the stage raises, as "type" or "error <id>".
    void watch(Stage3D& stage) {
        // One listener serves both event types, so seen holds the single order in which the stage
        // raised them, errors and creations mixed.
        auto note = NativeListener::of([this](NativeEvent& event) {
            // Error events are recorded with their id; any other event is recorded as its type
            // string only.
            if (auto* error = dynamic_cast<ErrorEvent*>(&event)) {
                seen.push_back("error " + std::to_string(error->errorID()));
            } else {
                seen.push_back(event.type());
            }
        });
        stage.addEventListener(Stage3D::CONTEXT3D_CREATE, note);
        stage.addEventListener(ErrorEvent::ERROR, note);
    }

    // Filled by the listener from watch(), in delivery order; each test reads it after turning the
    // main loop.
    std::vector<std::string> seen;
};

TEST_F(Stage3DTest, AContextArrivesOnALaterTurnNeverInsideTheRequest) {
    Stage3D stage(platform::RecordingContext3D::provider());
    watch(stage);
    stage.requestContext3D("auto", "baselineConstrained");
    // Nothing may be announced and no context held while requestContext3D is still on the stack.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(stage.context3D(), nullptr);

    MainLoop::runPending();
    EXPECT_EQ(seen, std::vector<std::string>{"context3DCreate"});
    ASSERT_NE(stage.context3D(), nullptr);
    EXPECT_EQ(stage.context3D()->profile(), "baselineConstrained");
}

TEST_F(Stage3DTest, ListenersRunByPriorityAndCanStopTheRest) {
    Stage3D stage(platform::RecordingContext3D::provider());
    std::vector<int> order;
    // NativeListener::of also takes a lambda with no parameters when the event itself is not
    // needed.
    stage.addEventListener(Stage3D::CONTEXT3D_CREATE, NativeListener::of([&] { order.push_back(0); }), 0);
    stage.addEventListener(Stage3D::CONTEXT3D_CREATE, NativeListener::of([&](NativeEvent& event) {
                               order.push_back(100);
                               // First dispatch: order grows 100, 10, 0, and the size is at most 3
                               // at this check, but only 1 when it runs, so nothing stops. Second
                               // dispatch: pushing 100 makes the size 4, which is above 2, so the
                               // lower-priority listeners are skipped.
                               if (order.size() > 2) event.stopImmediatePropagation();
                           }),
                           100);
    stage.addEventListener(Stage3D::CONTEXT3D_CREATE, NativeListener::of([&] { order.push_back(10); }), 10);
    stage.requestContext3D();
    MainLoop::runPending();
    EXPECT_EQ(order, (std::vector<int>{100, 10, 0}));
    stage.requestContext3D();
    MainLoop::runPending();
    EXPECT_EQ(order, (std::vector<int>{100, 10, 0, 100})) << "stopImmediatePropagation hides the event from the rest";
}

TEST_F(Stage3DTest, NoContextAvailableIsError3702) {
    // This provider yields an empty pointer, which the stage is expected to report as error 3702
    // on a later turn.
    Stage3D stage([](const std::string&, const std::string&) { return std::shared_ptr<platform::Context3D>(); });
    std::string text;
    stage.addEventListener(ErrorEvent::ERROR, NativeListener::of([&](NativeEvent& event) {
                               // The reference cast is only reached for ERROR events, which the
                               // stage raises as ErrorEvent.
                               text = dynamic_cast<ErrorEvent&>(event).text();
                           }));
    watch(stage);
    stage.requestContext3D("auto", "standard");
    MainLoop::runPending();
    EXPECT_EQ(seen, std::vector<std::string>{"error 3702"});
    EXPECT_EQ(text, "Error #3702: Context3D not available.");
    EXPECT_EQ(stage.context3D(), nullptr);
}

TEST_F(Stage3DTest, RequestsCanBeMadeToFail) {
    Stage3D stage(platform::RecordingContext3D::provider());
    watch(stage);
    // The first two requests after this call fail and the third succeeds. Each request is answered
    // on the next turn, in the order the requests were made.
    stage.failNextRequests(2);
    stage.requestContext3D();
    stage.requestContext3D();
    stage.requestContext3D();
    MainLoop::runPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"error 3702", "error 3702", "context3DCreate"}));
}

TEST_F(Stage3DTest, ARequestThrowsForUnknownNamesAndWhenTheProviderRefuses) {
    Stage3D stage([](const std::string&, const std::string& profile) -> std::shared_ptr<platform::Context3D> {
        if (profile == "standard") throw platform::Error("refused");
        return std::make_shared<platform::RecordingContext3D>(profile);
    });
    // Unknown profile and context type names are rejected inside the call, before any context is
    // made.
    EXPECT_THROW(stage.requestContext3D("auto", "ultra"), platform::ArgumentError);
    EXPECT_THROW(stage.requestContext3D("hardware", "baseline"), platform::ArgumentError);
    // The provider's own Error escapes requestContext3D, so the provider runs inside the call even
    // though success is announced on a later turn.
    EXPECT_THROW(stage.requestContext3D("auto", "standard"), platform::Error);
    MainLoop::runPending();
    EXPECT_EQ(stage.context3D(), nullptr);
}

TEST_F(Stage3DTest, ASimulatedLossKillsTheContextAndDeliversANewOneLater) {
    Stage3D stage(platform::RecordingContext3D::provider());
    watch(stage);
    stage.requestContext3D("auto", "baseline");
    MainLoop::runPending();
    const auto first = stage.context3D();
    // The texture comes from the first context so the test can check that a loss disposes what was
    // created from it too.
    auto texture = first->createTexture(4, 4, "bgra", false);

    // The loss disposes the old context and its texture at once; its replacement is only announced
    // on a later turn.
    stage.simulateContextLoss();
    EXPECT_EQ(first->driverInfo(), "Disposed");
    EXPECT_TRUE(texture->isDisposed());
    EXPECT_EQ(seen.size(), 1u) << "the new context is not announced inside the call";

    MainLoop::runPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"context3DCreate", "context3DCreate"}));
    ASSERT_NE(stage.context3D(), first);
    EXPECT_EQ(stage.context3D()->profile(), "baseline") << "the new context has the profile of the request";
    EXPECT_NE(stage.context3D()->driverInfo(), "Disposed");
}

TEST_F(Stage3DTest, DisposeRecreatesOnlyWhenAsked) {
    Stage3D stage(platform::RecordingContext3D::provider());
    watch(stage);
    stage.requestContext3D();
    MainLoop::runPending();
    // Passing false asks for no replacement, so seen stays at one event after the turn.
    stage.context3D()->dispose(false);
    MainLoop::runPending();
    EXPECT_EQ(seen.size(), 1u);

    stage.requestContext3D();
    MainLoop::runPending();
    const auto second = stage.context3D();
    // With no argument, dispose leads to a new context on the next turn. seen ends at 3: the first
    // request, the second request, then the recreation.
    second->dispose();
    MainLoop::runPending();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NE(stage.context3D(), second);
}

TEST_F(Stage3DTest, ANewContextReplacesAndDisposesThePreviousOne) {
    Stage3D stage(platform::RecordingContext3D::provider());
    stage.requestContext3D();
    MainLoop::runPending();
    const auto first = stage.context3D();
    stage.requestContext3D("auto", "standard");
    MainLoop::runPending();
    EXPECT_EQ(first->driverInfo(), "Disposed");
    EXPECT_EQ(stage.context3D()->profile(), "standard");
}

// The stage is destroyed before the turn that would announce the context, and the queued delivery
// must not reach its listener.
TEST_F(Stage3DTest, AStageGoneBeforeTheTurnAnnouncesNothing) {
    int created = 0;
    {
        Stage3D stage(platform::RecordingContext3D::provider());
        stage.addEventListener(Stage3D::CONTEXT3D_CREATE, NativeListener::of([&] { ++created; }));
        stage.requestContext3D();
    }
    MainLoop::runPending();
    EXPECT_EQ(created, 0);
}

TEST_F(Stage3DTest, PositionIsKept) {
    // A null provider is enough here because the position needs no context.
    Stage3D stage(nullptr);
    stage.setX(12.5);
    stage.setY(-3);
    EXPECT_EQ(stage.x(), 12.5);
    EXPECT_EQ(stage.y(), -3);
}

}  // namespace
