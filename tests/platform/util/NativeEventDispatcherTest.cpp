/*
 * Tests NativeEventDispatcher. Listeners run by descending priority and, within one priority, in
 * the order they were added; a listener added twice runs once; and changes made during a dispatch
 * take effect from the next one. dispatchEvent returns false when a cancelable event's default was
 * prevented, and true for the plain event whose listener called preventDefault. A bubbling event
 * walks the bubbleParent chain to its root, calling each dispatcher's listeners, without
 * allocating for chains up to 32 deep.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/util/NativeEventDispatcher.h"
#include "support/AllocationCounter.h"

using platform::NativeEvent;
using platform::NativeEventDispatcher;
using NativeListener = NativeEventDispatcher::NativeListener;

namespace {

// A dispatcher under another, as a display object under its parent.
class Child : public NativeEventDispatcher {
public:
    explicit Child(NativeEventDispatcher* parent) : mParent(parent) {}

protected:
    // Returns the dispatcher given at construction, which a bubbling event reaches next.
    NativeEventDispatcher* bubbleParent() const noexcept override { return mParent; }

private:
    NativeEventDispatcher* mParent;
};

}  // namespace

TEST(NativeEventDispatcher, CallsListenersByDescendingPriorityThenRegistrationOrder) {
    NativeEventDispatcher dispatcher;
    std::vector<std::string> calls;
    // Captures calls by reference and the literal's pointer by value, so each listener records its
    // own name.
    auto record = [&](const char* name) { return NativeListener::of([&calls, name] { calls.push_back(name); }); };
    dispatcher.addEventListener("context3DCreate", record("engine"), 10);
    dispatcher.addEventListener("context3DCreate", record("batch"), 0);
    dispatcher.addEventListener("context3DCreate", record("request"), 100);
    dispatcher.addEventListener("context3DCreate", record("engine2"), 10);

    NativeEvent event("context3DCreate");
    dispatcher.dispatchEvent(event);
    // Priority 100 runs first, the two at 10 in registration order, and 0 last.
    EXPECT_EQ(calls, (std::vector<std::string>{"request", "engine", "engine2", "batch"}));
    EXPECT_EQ(event.target(), &dispatcher);
}

TEST(NativeEventDispatcher, StopImmediatePropagationSkipsTheRemainingListeners) {
    NativeEventDispatcher dispatcher;
    int later = 0;
    // Priority 100 puts it ahead of the listener added without a priority.
    dispatcher.addEventListener("error", NativeListener::of([](NativeEvent& e) { e.stopImmediatePropagation(); }), 100);
    dispatcher.addEventListener("error", NativeListener::of([&] { ++later; }));
    NativeEvent event("error");
    dispatcher.dispatchEvent(event);
    EXPECT_EQ(later, 0);
}

TEST(NativeEventDispatcher, ChangesDuringADispatchApplyFromTheNextOne) {
    NativeEventDispatcher dispatcher;
    int added = 0;
    int removed = 0;
    const auto removedListener = NativeListener::of([&] { ++removed; });
    const auto addedListener = NativeListener::of([&] { ++added; });
    // It is added before removedListener with the same priority, so it runs first and changes the
    // list while that one is still to come.
    dispatcher.addEventListener("x", NativeListener::of([&] {
        dispatcher.removeEventListener("x", removedListener);
        dispatcher.addEventListener("x", addedListener);
    }));
    dispatcher.addEventListener("x", removedListener);

    NativeEvent first("x");
    dispatcher.dispatchEvent(first);
    EXPECT_EQ(removed, 1) << "a removed listener whose turn had not come is still called";
    EXPECT_EQ(added, 0) << "a listener added during the dispatch waits for the next one";
    NativeEvent second("x");
    dispatcher.dispatchEvent(second);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(added, 1);
}

TEST(NativeEventDispatcher, RegistersAListenerOnceAndForgetsTheTypeWithItsLastListener) {
    NativeEventDispatcher dispatcher;
    int calls = 0;
    const auto listener = NativeListener::of([&] { ++calls; });
    dispatcher.addEventListener("x", listener);
    // Adding the same listener again, even with another priority, keeps a single registration, so
    // one removal leaves the type without listeners.
    dispatcher.addEventListener("x", listener, 50);
    NativeEvent event("x");
    dispatcher.dispatchEvent(event);
    EXPECT_EQ(calls, 1);
    dispatcher.removeEventListener("x", listener);
    EXPECT_FALSE(dispatcher.hasEventListener("x"));
}

TEST(NativeEventDispatcher, ReportsAPreventedDefaultOnlyForCancelableEvents) {
    NativeEventDispatcher dispatcher;
    dispatcher.addEventListener("keyDown", NativeListener::of([](NativeEvent& e) { e.preventDefault(); }));
    NativeEvent cancelable("keyDown", true);
    NativeEvent plain("keyDown");
    EXPECT_FALSE(dispatcher.dispatchEvent(cancelable));
    // The plain event still reports true, though its listener called preventDefault.
    EXPECT_TRUE(dispatcher.dispatchEvent(plain));
}

TEST(NativeEventDispatcher, ABubblingEventReachesEveryDispatcherUpTheChainWithoutAllocating) {
    // A chain deeper than a display tree's usual depth may allocate, but is still walked to its end.
    struct Case {
        int depth;
        bool allocationFree;
    };
    for (const auto [depth, allocationFree] : {Case{1, true}, Case{3, true}, Case{32, true}, Case{40, false}}) {
        std::vector<std::unique_ptr<NativeEventDispatcher>> chain;
        chain.push_back(std::make_unique<NativeEventDispatcher>());
        // Each Child's parent is the element before it, so chain.back() is the deepest. unique_ptr
        // keeps those addresses fixed while the vector grows.
        for (int level = 1; level < depth; ++level) chain.push_back(std::make_unique<Child>(chain.back().get()));
        int heard = 0;
        for (const auto& dispatcher : chain) dispatcher->addEventListener("mouseMove", NativeListener::of([&] { ++heard; }));
        NativeEvent event("mouseMove", false, true);

        // Counting only around the dispatch keeps the setup's allocations out.
        const std::size_t before = testsupport::allocationCount();
        chain.back()->dispatchEvent(event);
        const std::size_t allocations = testsupport::allocationCount() - before;
        // Each dispatcher's single listener hears the event once, so heard equals the depth.
        EXPECT_EQ(heard, depth) << "depth " << depth;
        if (allocationFree) {
            EXPECT_EQ(allocations, 0u) << "a dispatch up " << depth << " dispatchers allocated";
        }
    }
}
