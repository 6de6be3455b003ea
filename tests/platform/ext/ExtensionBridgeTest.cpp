/*
 * Tests the bridge between ExtensionContext objects and native extensions registered with
 * NativeExtensions. It covers creating contexts and initializing the extension once, calling named
 * native functions and reading their arguments, status events posted from native code (also from
 * another thread) and delivered only when the main loop runs, and finalization at dispose, at
 * application exit and at unregistration. The native callbacks are plain functions, so they record
 * what they see in one global NativeSide, which SetUp resets after finalizing whatever an earlier
 * test left registered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/NativeApplication.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/NativeExtensions.h"
#include "platform/ext/StatusEvent.h"
#include "platform/util/Error.h"
#include "support/ManualTime.h"

namespace {

using platform::ExtensionContext;
using platform::ExtensionResult;
using platform::NativeArgument;
using platform::NativeContext;
using platform::NativeExtensions;

constexpr const char* TEST_ID = "test.bridge";

struct NativeSide {
    int extensionInitializations = 0;
    int extensionFinalizations = 0;
    int contextFinalizations = 0;
    std::string contextType;
    NativeContext* lastContext = nullptr;
    std::vector<std::string> results;
};

// Global because the callbacks are handed over as plain function pointers and cannot capture test
// state.
NativeSide native;

// Posts one event per argument: ("text", the text) or ("number", the decimal number).
void echo(NativeContext* context, void*, std::uint32_t argc, const NativeArgument argv[]) {
    // Each argument is tried as a string first, then as an unsigned number, and one that is
    // neither posts nothing; ("a", 7u, "b") posts text a, number 7, text b in that order.
    for (std::uint32_t i = 0; i < argc; ++i) {
        std::string_view text;
        std::uint32_t number = 0;
        if (NativeExtensions::readString(argv[i], text) == ExtensionResult::OK) {
            NativeExtensions::dispatchStatusEventAsync(context, "text", text);
        } else if (NativeExtensions::readUint32(argv[i], number) == ExtensionResult::OK) {
            NativeExtensions::dispatchStatusEventAsync(context, "number", std::to_string(number));
        }
    }
}

// Posts "main 1", then "worker 0".."worker 99" from another thread, then "main 2".
void fromThread(NativeContext* context, void*, std::uint32_t, const NativeArgument[]) {
    NativeExtensions::dispatchStatusEventAsync(context, "main", "1");
    // The worker is joined before "main 2" is posted, so all hundred worker events fall between
    // the two main events; the test checks that posts from another thread keep their order in the
    // same queue.
    std::thread worker([context] {
        for (int i = 0; i < 100; ++i) NativeExtensions::dispatchStatusEventAsync(context, "worker", std::to_string(i));
    });
    worker.join();
    NativeExtensions::dispatchStatusEventAsync(context, "main", "2");
}

// Records what each reader answers for the first argument.
void readBoth(NativeContext*, void*, std::uint32_t, const NativeArgument argv[]) {
    std::string_view text;
    std::uint32_t number = 0;
    native.results.push_back(NativeExtensions::readString(argv[0], text) == ExtensionResult::OK ? "string" : "no string");
    native.results.push_back(NativeExtensions::readUint32(argv[0], number) == ExtensionResult::OK ? "uint" : "no uint");
}

// Kept at namespace scope because contextInitializer hands out a span over it, which must stay
// valid for as long as any context calls through it.
const platform::NamedFunction FUNCTIONS[] = {
    {"echo", nullptr, &echo}, {"fromThread", nullptr, &fromThread}, {"readBoth", nullptr, &readBoth}};

void contextInitializer(void*, std::string_view contextType, NativeContext* context,
                        std::span<const platform::NamedFunction>& functions) {
    // Overwritten for every context, so after two creations only the last context's type is left
    // here.
    native.contextType = contextType;
    native.lastContext = context;
    functions = FUNCTIONS;
}

void contextFinalizer(NativeContext*) { ++native.contextFinalizations; }

void extensionInitializer(void*& data, platform::ContextInitializer& initializer, platform::ContextFinalizer& finalizer) {
    ++native.extensionInitializations;
    data = nullptr;
    initializer = &contextInitializer;
    finalizer = &contextFinalizer;
}

void extensionFinalizer(void*) { ++native.extensionFinalizations; }

class ExtensionBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Finalizing first makes an earlier test's leftovers run their finalizers before the
        // counters are zeroed, so those calls cannot leak into this test's counts; registering
        // last leaves the extension uninitialized.
        NativeExtensions::finalizeAll();
        native = NativeSide{};
        NativeExtensions::registerExtension(TEST_ID, &extensionInitializer, &extensionFinalizer);
    }

    // The context with a listener that writes down each status event as "code level".
    std::shared_ptr<ExtensionContext> openContext(std::vector<std::string>& events) {
        // The listener holds the caller's vector by reference, so that vector must outlive every
        // runPending that may deliver to this context.
        auto context = ExtensionContext::createExtensionContext(TEST_ID, "kind");
        context->addEventListener(platform::StatusEvent::STATUS,
                                  ExtensionContext::NativeListener::of([&events](platform::NativeEvent& event) {
                                      const auto& status = dynamic_cast<platform::StatusEvent&>(event);
                                      events.push_back(status.code() + " " + status.level());
                                  }));
        return context;
    }

    testsupport::ManualTime time;
};

TEST_F(ExtensionBridgeTest, AnUnknownIdGivesNoContextAndAKnownOneIsInitialisedOnce) {
    EXPECT_EQ(ExtensionContext::createExtensionContext("no.such.extension"), nullptr);
    const auto first = ExtensionContext::createExtensionContext(TEST_ID, "kind");
    const auto second = ExtensionContext::createExtensionContext(TEST_ID);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(native.extensionInitializations, 1);
    // The second creation passes no type, so the recorded type differs from "kind": the context
    // initializer ran again even though the extension initializer did not.
    EXPECT_EQ(native.contextType, "") << "each context hands its own type to the context initializer";
}

TEST_F(ExtensionBridgeTest, EventsComeAfterTheCallReturnsInTheOrderTheyWerePosted) {
    std::vector<std::string> events;
    const auto context = openContext(events);
    context->call("echo", "a", 7u, std::string("b"));
    context->call("fromThread");
    // Posting only queues; MainLoop::runPending delivers the events of both calls in the order
    // they were posted.
    EXPECT_TRUE(events.empty()) << "nothing is delivered inside the calls";
    platform::MainLoop::runPending();
    std::vector<std::string> expected{"text a", "number 7", "text b", "main 1"};
    for (int i = 0; i < 100; ++i) expected.push_back("worker " + std::to_string(i));
    expected.push_back("main 2");
    EXPECT_EQ(events, expected);
}

TEST_F(ExtensionBridgeTest, ReadersAnswerAMismatchForTheOtherKind) {
    const auto context = ExtensionContext::createExtensionContext(TEST_ID);
    context->call("readBoth", "text");
    context->call("readBoth", 3u);
    EXPECT_EQ(native.results, (std::vector<std::string>{"string", "no uint", "no string", "uint"}));
}

TEST_F(ExtensionBridgeTest, CallsNameARegisteredFunctionOfALiveContext) {
    const auto context = ExtensionContext::createExtensionContext(TEST_ID);
    EXPECT_THROW(context->call("missing"), platform::ArgumentError);
    context->dispose();
    EXPECT_THROW(context->call("echo", "x"), platform::IllegalOperationError);
}

TEST_F(ExtensionBridgeTest, ADisposedContextTakesNoEventsAndDropsTheQueuedOnes) {
    std::vector<std::string> events;
    const auto context = openContext(events);
    // The raw handle is kept past dispose so the test can post on it afterwards and see the post
    // refused.
    NativeContext* handle = native.lastContext;
    context->call("echo", "queued");
    context->dispose();
    EXPECT_EQ(NativeExtensions::dispatchStatusEventAsync(handle, "late", ""), ExtensionResult::INVALID_ARGUMENT);
    platform::MainLoop::runPending();
    EXPECT_TRUE(events.empty());
}

TEST_F(ExtensionBridgeTest, FinalizersRunOnceAtDisposeAndAtExit) {
    const auto disposed = ExtensionContext::createExtensionContext(TEST_ID);
    const auto live = ExtensionContext::createExtensionContext(TEST_ID);
    disposed->dispose();
    // A second dispose must not finalize again, so the count stays at one.
    disposed->dispose();
    EXPECT_EQ(native.contextFinalizations, 1);

    const auto previous = platform::NativeApplication::nativeApplication();
    const auto application = std::make_shared<platform::NativeApplication>();
    // A fresh application is installed so that its exit hook can be fired here; the previous one
    // is put back so that later tests keep the global application they had.
    platform::NativeApplication::setNativeApplication(application);
    const auto afterExitHook = ExtensionContext::createExtensionContext(TEST_ID);
    application->notifyExiting();
    platform::NativeApplication::setNativeApplication(previous);

    EXPECT_EQ(native.contextFinalizations, 3) << "the two live contexts are finalized at exit";
    EXPECT_EQ(native.extensionFinalizations, 1);
    // Exit also marks the live context disposed, so disposing it afterwards finalizes nothing
    // more.
    EXPECT_TRUE(live->disposed());
    live->dispose();
    EXPECT_EQ(native.contextFinalizations, 3);
}

TEST_F(ExtensionBridgeTest, AnUnregisteredExtensionIsFinalizedAndGone) {
    const auto context = ExtensionContext::createExtensionContext(TEST_ID);
    NativeExtensions::unregisterExtension(TEST_ID);
    EXPECT_TRUE(context->disposed());
    EXPECT_EQ(native.contextFinalizations, 1);
    EXPECT_EQ(native.extensionFinalizations, 1);
    EXPECT_EQ(ExtensionContext::createExtensionContext(TEST_ID), nullptr);
}

}  // namespace
