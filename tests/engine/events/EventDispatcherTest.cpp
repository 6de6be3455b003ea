/*
 * Exercises EventDispatcher: how listeners are called, identity-based duplicate detection and
 * removal, the rules for changes made during a dispatch, and bubbling along a parent chain fixed
 * when the dispatch begins. It also covers stopping propagation, object lifetimes during a
 * dispatch, target restoring, exceptions and hasEventListener. Node gives a dispatcher a settable
 * bubble parent, and Chain links three shared_ptr-owned Nodes, so tests can cut links or release
 * owners mid-dispatch. Receiver derives from LifetimeTracked, so a test can destroy one and check
 * that its listeners are skipped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/Value.h"

using vovuvuzo::Event;
using vovuvuzo::EventDispatcher;
using vovuvuzo::EventListener;
using Calls = std::vector<std::string>;

namespace {

// A dispatcher with a parent link, standing in for a display object in a tree.
class Node : public EventDispatcher {
public:
    // Non-owning. Whoever sets the parent keeps it alive, as Chain does.
    void setParent(Node* parent) noexcept { mParent = parent; }

protected:
    // The dispatcher follows this link when an event bubbles. nullptr ends the chain.
    EventDispatcher* bubbleParent() const noexcept override { return mParent; }

private:
    Node* mParent = nullptr;
};

// Counts its calls and, through the two-parameter method, records the last event type and data.
// Its LifetimeTracked base lets NeverCallsAListenerOfADestroyedObject check that a destroyed
// receiver is not called.
struct Receiver : platform::LifetimeTracked {
    int calls = 0;
    void onEvent() { ++calls; }
    void onEventWithData(Event& event, const platform::Value& data) {
        ++calls;
        lastType = event.type();
        lastData = data.toString();
    }
    std::string lastType;
    std::string lastData;
};

// The label is copied into the lambda and calls is captured by reference, so calls must outlive
// every dispatch that reaches the listener.
EventListener recordTo(Calls& calls, std::string label) {
    return EventListener::of([&calls, label] { calls.push_back(label); });
}

// child -> mid -> top, each owned here, linked by raw parent pointers as display objects are.
struct Chain {
    std::shared_ptr<Node> top = std::make_shared<Node>();
    std::shared_ptr<Node> mid = std::make_shared<Node>();
    std::shared_ptr<Node> child = std::make_shared<Node>();
    // Links the chain after all three nodes exist: child bubbles to mid, mid to top.
    Chain() {
        mid->setParent(top.get());
        child->setParent(mid.get());
    }
};

}  // namespace

// Registers listeners taking no argument, the event, or the event and its data, plus a
// two-parameter member function. Each must be called with what it declares, in registration order.
TEST(EventDispatcher, CallsEachListenerWithTheArgumentsItDeclares) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    Calls calls;
    Receiver receiver;
    dispatcher->addEventListener("go", EventListener::of([&] { calls.push_back("none"); }));
    dispatcher->addEventListener("go", EventListener::of([&](Event& event) {
        calls.push_back("event:" + event.type());
        // While listeners run, currentTarget is the dispatcher they are called on.
        EXPECT_EQ(event.currentTarget(), dispatcher.get()) << "current target while listeners run";
    }));
    dispatcher->addEventListener("go", EventListener::of([&](Event&, const platform::Value& data) {
        calls.push_back("data:" + data.toString());
    }));
    dispatcher->addEventListener("go", &receiver, &Receiver::onEventWithData);

    dispatcher->dispatchEventWith("go", false, "payload");

    EXPECT_EQ(calls, (Calls{"none", "event:go", "data:payload"}));
    EXPECT_EQ(receiver.lastType, "go");
    EXPECT_EQ(receiver.lastData, "payload") << "a two-parameter member listener gets the data";

    Event event("go");
    dispatcher->dispatchEvent(event);
    // After dispatchEvent returns, a fresh event still names the dispatcher as its target.
    EXPECT_EQ(event.target(), dispatcher.get()) << "a new event keeps the dispatcher as target";
    EXPECT_TRUE(event.data().isNull()) << "an event's data is null by default";
}

// Registers one method of one object three ways, the same method on a second object, and one
// lambda listener twice. Duplicates are dropped by identity, so each listener below is called once
// per dispatch.
TEST(EventDispatcher, ListenersAreComparedByIdentity) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    Receiver first;
    Receiver second;
    dispatcher->addEventListener("go", &first, &Receiver::onEvent);
    dispatcher->addEventListener("go", &first, &Receiver::onEvent);
    dispatcher->addEventListener("go", EventListener::member(&first, &Receiver::onEvent));
    dispatcher->addEventListener("go", &second, &Receiver::onEvent);
    Calls calls;
    const EventListener lambda = recordTo(calls, "lambda");
    dispatcher->addEventListener("go", lambda);
    dispatcher->addEventListener("go", lambda);

    dispatcher->dispatchEventWith("go");
    EXPECT_EQ(first.calls, 1) << "the same method of the same object is registered once";
    EXPECT_EQ(second.calls, 1) << "the same method of another object is another listener";
    EXPECT_EQ(calls.size(), 1u) << "a copy of a lambda listener is the same listener";

    // Removal rebuilds the listener from the object and the method, and also works with a copy of
    // the lambda listener.
    dispatcher->removeEventListener("go", &first, &Receiver::onEvent);
    dispatcher->removeEventListener("go", lambda);
    dispatcher->dispatchEventWith("go");
    EXPECT_EQ(first.calls, 1) << "removed by a listener made from the same object and method";
    EXPECT_EQ(second.calls, 2);
    EXPECT_EQ(calls.size(), 1u) << "removed by a copy of the lambda listener";
}

// A is always registered first. Its case-specific action runs inside the first dispatch, and the
// second dispatch shows what that change left behind.
TEST(EventDispatcher, ChangesDuringADispatchFollowTheReentrancyRules) {
    struct Case {
        const char* behaviour;
        std::function<void(EventDispatcher&, const std::vector<EventListener>&, Calls&)> actionOfA;
        Calls firstDispatch;
        Calls secondDispatch;
    };
    const std::vector<Case> cases = {
        {"removing a later listener: still called now, not next time",
         [](EventDispatcher& d, const auto& l, Calls&) { d.removeEventListener("t", l[2]); },
         {"A", "B", "C"}, {"A", "B"}},
        {"a listener removing itself: called now, not next time",
         [](EventDispatcher& d, const auto& l, Calls&) { d.removeEventListener("t", l[0]); },
         {"A", "B", "C"}, {"B", "C"}},
        {"a listener added mid-dispatch: called from the next dispatch on",
         [](EventDispatcher& d, const auto&, Calls& calls) {
             // The "added" marker type makes D get added only during the first dispatch. A runs
             // again in the second dispatch, and without the guard it would add another D.
             if (!d.hasEventListener("added")) {
                 d.addEventListener("added", EventListener::of([] {}));
                 d.addEventListener("t", recordTo(calls, "D"));
             }
         },
         {"A", "B", "C"}, {"A", "B", "C", "D"}},
        {"removeEventListeners of the type does not shorten the walk",
         [](EventDispatcher& d, const auto&, Calls&) { d.removeEventListeners("t"); },
         {"A", "B", "C"}, {}},
        {"removeEventListeners of all types does not shorten the walk",
         [](EventDispatcher& d, const auto&, Calls&) { d.removeEventListeners(); },
         {"A", "B", "C"}, {}},
        {"a listener removed and added again moves to the end",
         [](EventDispatcher& d, const auto& l, Calls&) {
             // B goes to the end of the list, so the second dispatch runs A, C, B. A repeats the
             // move there, but B is already last.
             d.removeEventListener("t", l[1]);
             d.addEventListener("t", l[1]);
         },
         {"A", "B", "C"}, {"A", "C", "B"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.behaviour);
        const auto dispatcher = std::make_shared<EventDispatcher>();
        Calls calls;
        // A captures this vector by reference so its action can name itself as l[0], B as l[1] and
        // C as l[2].
        std::vector<EventListener> listeners;
        listeners.push_back(EventListener::of([&] {
            calls.push_back("A");
            testCase.actionOfA(*dispatcher, listeners, calls);
        }));
        listeners.push_back(recordTo(calls, "B"));
        listeners.push_back(recordTo(calls, "C"));
        for (const auto& listener : listeners) dispatcher->addEventListener("t", listener);

        dispatcher->dispatchEventWith("t");
        EXPECT_EQ(calls, testCase.firstDispatch) << "first dispatch";
        calls.clear();
        dispatcher->dispatchEventWith("t");
        EXPECT_EQ(calls, testCase.secondDispatch) << "second dispatch";
    }
}

// A adds 16 listeners to its own type while it runs and then dispatches again. The nested dispatch
// calls A (now grown, so it returns early), B and the 16 new ones. The outer dispatch then
// finishes with "A done" and B and never reaches the additions.
TEST(EventDispatcher, ListenerThatGrowsItsOwnListAndDispatchesAgainRunsOnSafely) {
    struct State {
        Calls calls;
        bool grown = false;
        EventDispatcher* dispatcher = nullptr;
    };
    const auto dispatcher = std::make_shared<EventDispatcher>();
    // The state carries a raw pointer so the lambda can reach the dispatcher through its single
    // captured pointer.
    State state{{}, false, dispatcher.get()};
    // One pointer as the whole capture: the callable then lives inside the listener object itself,
    // which must not move while it runs.
    dispatcher->addEventListener("t", EventListener::of([self = &state] {
        self->calls.push_back("A");
        if (self->grown) return;
        self->grown = true;
        for (int i = 0; i < 16; ++i) self->dispatcher->addEventListener("t", recordTo(self->calls, "new"));
        self->dispatcher->dispatchEventWith("t");
        self->calls.push_back("A done");
    }));
    dispatcher->addEventListener("t", recordTo(state.calls, "B"));

    dispatcher->dispatchEventWith("t");

    Calls expected{"A", "A", "B"};
    expected.insert(expected.end(), 16, "new");
    expected.insert(expected.end(), {"A done", "B"});
    EXPECT_EQ(state.calls, expected) << "the nested dispatch sees the added listeners, the running one does not";
}

// During the first bubbling dispatch, the child's listener cuts mid from top and adds a second
// listener to top. Top is still visited and runs both listeners. Later dispatches follow the
// changed links.
TEST(EventDispatcher, BubblesUpTheChainFixedWhenTheDispatchBegan) {
    Chain chain;
    Calls calls;
    bool firstDispatch = true;
    chain.child->addEventListener("t", EventListener::of([&](Event& event) {
        calls.push_back("child");
        EXPECT_EQ(event.target(), chain.child.get());
        // firstDispatch limits the re-parenting and the addition to the first dispatch.
        if (!firstDispatch) return;
        firstDispatch = false;
        chain.mid->setParent(nullptr);
        chain.top->addEventListener("t", recordTo(calls, "top (added)"));
    }));
    chain.mid->addEventListener("t", EventListener::of([&](Event& event) {
        calls.push_back("mid");
        EXPECT_EQ(event.target(), chain.child.get()) << "the target stays the object dispatched on";
        EXPECT_EQ(event.currentTarget(), chain.mid.get());
    }));
    chain.top->addEventListener("t", recordTo(calls, "top"));

    chain.child->dispatchEventWith("t", true);
    EXPECT_EQ(calls, (Calls{"child", "mid", "top", "top (added)"}))
        << "re-parenting mid-dispatch does not change who is visited; a listener added further up is called";

    calls.clear();
    chain.child->dispatchEventWith("t", true);
    EXPECT_EQ(calls, (Calls{"child", "mid"})) << "the next dispatch follows the new parent links";

    calls.clear();
    chain.child->dispatchEventWith("t", false);
    EXPECT_EQ(calls, (Calls{"child"})) << "a non-bubbling event stays on its target";

    calls.clear();
    // Top has no parent, so bubbling from it visits only itself. Both of its listeners run.
    chain.top->dispatchEventWith("t", true);
    EXPECT_EQ(calls, (Calls{"top", "top (added)"})) << "a bubbling event on an object without parent";
}

// Each node gets two listeners, and one chosen listener stops the event. stopPropagation lets the
// rest of the current node's listeners run and then ends the chain. stopImmediatePropagation ends
// the dispatch right after the stopping listener.
TEST(EventDispatcher, StopPropagationEndsTheChainStopImmediatePropagationEndsAtOnce) {
    struct Case {
        const char* behaviour;
        std::string stopper;
        bool immediate;
        Calls expected;
    };
    const std::vector<Case> cases = {
        {"nobody stops", "", false, {"child1", "child2", "mid1", "mid2", "top1", "top2"}},
        {"stopPropagation on the target", "child1", false, {"child1", "child2"}},
        {"stopImmediatePropagation on the target", "child1", true, {"child1"}},
        {"stopPropagation further up", "mid1", false, {"child1", "child2", "mid1", "mid2"}},
        {"stopImmediatePropagation further up", "mid1", true, {"child1", "child2", "mid1"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.behaviour);
        Chain chain;
        Calls calls;
        const std::vector<std::pair<std::string, Node*>> nodes = {
            {"child", chain.child.get()}, {"mid", chain.mid.get()}, {"top", chain.top.get()}};
        for (const auto& [name, node] : nodes) {
            for (const std::string& label : {name + "1", name + "2"}) {
                // label is copied because the initializer_list holding it ends with each loop
                // pass. calls and testCase are captured by reference and outlive the dispatch.
                node->addEventListener("t", EventListener::of([&, label](Event& event) {
                    calls.push_back(label);
                    if (label != testCase.stopper) return;
                    if (testCase.immediate) {
                        event.stopImmediatePropagation();
                    } else {
                        event.stopPropagation();
                    }
                }));
            }
        }
        chain.child->dispatchEventWith("t", true);
        EXPECT_EQ(calls, testCase.expected);
    }
}

// The child's listener drops the only owners of top and mid. The dispatch still visits top, and
// the weak_ptr expires only after the dispatch returns.
TEST(EventDispatcher, ObjectsOfARunningDispatchStayAliveUntilItEnds) {
    Chain chain;
    const std::weak_ptr<Node> top = chain.top;
    bool topCalled = false;
    chain.child->addEventListener("t", EventListener::of([&] {
        chain.top.reset();
        chain.mid.reset();
    }));
    chain.top->addEventListener("t", EventListener::of([&] { topCalled = true; }));
    chain.child->dispatchEventWith("t", true);
    EXPECT_TRUE(topCalled) << "an object of the bubble chain released by a listener is still visited";
    EXPECT_TRUE(top.expired()) << "released objects go once the dispatch has ended";

    auto owner = std::make_shared<EventDispatcher>();
    const std::weak_ptr<EventDispatcher> watched = owner;
    // A raw pointer is kept because the first listener resets owner, the last owner, while the
    // dispatch is running.
    EventDispatcher* const dispatcher = owner.get();
    dispatcher->addEventListener("t", EventListener::of([&] { owner.reset(); }));
    dispatcher->addEventListener("t", EventListener::of([&](Event& event) {
        // Calling through currentTarget after owner was reset shows the dispatcher outlives its
        // own listener's release.
        EXPECT_FALSE(event.currentTarget()->hasEventListener("other")) << "the dispatching object is still there";
    }));
    dispatcher->dispatchEventWith("t");
    EXPECT_TRUE(watched.expired()) << "a dispatcher released by its own listener goes after the dispatch";
}

TEST(EventDispatcher, NeverCallsAListenerOfADestroyedObject) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    // std::optional lets the test destroy each Receiver at a chosen moment: early before the
    // dispatch, and late by a listener that runs just before late's own listener.
    std::optional<Receiver> early(std::in_place);
    std::optional<Receiver> late(std::in_place);
    dispatcher->addEventListener("t", &*early, &Receiver::onEvent);
    dispatcher->addEventListener("t", EventListener::of([&] { late.reset(); }));
    dispatcher->addEventListener("t", &*late, &Receiver::onEvent);
    Calls calls;
    {
        Receiver owner;
        // This listener is bound to owner's lifetime, and owner is destroyed at the end of this
        // block, before the dispatch.
        dispatcher->addEventListener("t", EventListener::of(owner, [&] { calls.push_back("owned"); }));
    }
    early.reset();

    dispatcher->dispatchEventWith("t");
    EXPECT_FALSE(late.has_value()) << "the listener destroying `late` ran";
    EXPECT_TRUE(calls.empty()) << "a listener bound to a destroyed owner is skipped";
}

TEST(EventDispatcher, DispatchSetsAndRestoresTheTarget) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    Event event("t");
    dispatcher->dispatchEvent(event);
    // With no entry at all for the type, dispatchEvent leaves the event untouched, so its target
    // stays nullptr.
    EXPECT_EQ(event.target(), nullptr) << "no entry for the type: the event is not touched";

    const EventListener listener = EventListener::of([] {});
    dispatcher->addEventListener("t", listener);
    // Adding and then removing leaves an empty entry behind. hasEventListener reports false, yet
    // dispatchEvent still sets the target.
    dispatcher->removeEventListener("t", listener);
    EXPECT_FALSE(dispatcher->hasEventListener("t"));
    dispatcher->dispatchEvent(event);
    EXPECT_EQ(event.target(), dispatcher.get()) << "an entry whose list became empty still counts";

    const auto other = std::make_shared<EventDispatcher>();
    EventDispatcher* seenByOther = nullptr;
    other->addEventListener("t", EventListener::of([&](Event& e) { seenByOther = e.target(); }));
    EventDispatcher* afterRedispatch = nullptr;
    // Re-dispatches the same event on another dispatcher from inside a listener. The inner
    // dispatch sees other as target, and the outer one gets its own target back afterwards.
    dispatcher->addEventListener("t", EventListener::of([&](Event& e) {
        other->dispatchEvent(e);
        afterRedispatch = e.target();
    }));
    Event fresh("t");
    dispatcher->dispatchEvent(fresh);
    EXPECT_EQ(seenByOther, other.get());
    EXPECT_EQ(afterRedispatch, dispatcher.get()) << "a re-dispatched event gets its earlier target back";
}

// The second listener on child adds a listener D and then throws. The exception must reach the
// caller, skip C and top, and return the pooled event to the pool. Listener lists must stay usable
// afterwards.
TEST(EventDispatcher, AThrowingListenerLeavesEverythingConsistent) {
    Chain chain;
    Calls calls;
    bool throwing = true;
    std::shared_ptr<Event> delivered;
    chain.child->addEventListener("t", recordTo(calls, "A"));
    chain.child->addEventListener("t", EventListener::of([&](Event& event) {
        // weak_from_this locks to the shared_ptr that owns the pooled event used by
        // dispatchEventWith.
        delivered = event.weak_from_this().lock();
        chain.child->addEventListener("t", recordTo(calls, "D"));
        if (throwing) throw std::runtime_error("listener failed");
    }));
    chain.child->addEventListener("t", recordTo(calls, "C"));
    chain.top->addEventListener("t", recordTo(calls, "top"));

    EXPECT_THROW(chain.child->dispatchEventWith("t", true), std::runtime_error)
        << "the exception reaches the caller of the dispatch";
    EXPECT_EQ(calls, (Calls{"A"}));
    const auto reused = Event::fromPool("x");
    // The pool hands back the event the failed dispatch used, which proves it was returned despite
    // the exception.
    EXPECT_EQ(reused, delivered) << "the pooled event went back to the pool";

    throwing = false;
    calls.clear();
    chain.child->dispatchEventWith("t", true);
    // The D added during the failed dispatch runs now, after C. The D this run adds waits for the
    // next dispatch.
    EXPECT_EQ(calls, (Calls{"A", "C", "D", "top"})) << "listener lists are intact after the failure";

    throwing = true;
    Event event("t", true);
    // Sets the event's target to top, so the failing dispatch on child has an earlier target to
    // restore.
    chain.top->dispatchEvent(event);
    EXPECT_THROW(chain.child->dispatchEvent(event), std::runtime_error);
    EXPECT_EQ(event.target(), chain.top.get()) << "the earlier target is restored after a failure";
}

// hasEventListener turns false once a type's last listener goes, whether removed one at a time, by
// type, or all at once, and removing one type leaves the others in place.
TEST(EventDispatcher, HasEventListenerFollowsAdditionsAndRemovals) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    const EventListener listener = EventListener::of([] {});
    dispatcher->addEventListener("a", listener);
    dispatcher->addEventListener("b", listener);
    dispatcher->addEventListener("c", listener);
    EXPECT_TRUE(dispatcher->hasEventListener("a"));

    dispatcher->removeEventListener("a", listener);
    EXPECT_FALSE(dispatcher->hasEventListener("a")) << "after its last listener was removed";
    dispatcher->removeEventListeners("b");
    EXPECT_FALSE(dispatcher->hasEventListener("b"));
    EXPECT_TRUE(dispatcher->hasEventListener("c")) << "removing one type keeps the others";
    dispatcher->removeEventListeners();
    EXPECT_FALSE(dispatcher->hasEventListener("c")) << "removeEventListeners() removes every type";
}
