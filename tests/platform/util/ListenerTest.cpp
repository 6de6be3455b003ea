/*
 * Tests Listener, which wraps either a member function of a LifetimeTracked object or a callable.
 * It is invoked with the full argument list and passes the target only as many leading arguments
 * as the target declares. Member listeners compare equal by object and method, and callable ones
 * only to their own copies. A listener whose object was destroyed does nothing when called, and it
 * differs from a listener for a new object at the same address. A target taking a derived event
 * type gets the event cast down, with TypeError on a mismatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/util/Listener.h"

using platform::Listener;

namespace {

struct Base {
    // The virtual destructor makes Base polymorphic, so Derived and Other can be told apart at run
    // time through a Base&.
    virtual ~Base() = default;
    int value = 0;
};
struct Derived : Base {};
struct Other : Base {};

// Derives from LifetimeTracked so listeners can tell when it is destroyed, as the lifetime tests
// check; calls records each call as text, in order.
struct Recorder : platform::LifetimeTracked {
    std::vector<std::string> calls;
    void none() { calls.push_back("none"); }
    void one(Base& event) { calls.push_back("one:" + std::to_string(event.value)); }
    void two(Base& event, const std::string& data) { calls.push_back("two:" + std::to_string(event.value) + data); }
    void derived(Derived&) { calls.push_back("derived"); }
    void other() { calls.push_back("other"); }
};

using EventListener = Listener<Base&, const std::string&>;

}  // namespace

TEST(Listener, IsCalledWithAsManyArgumentsAsItDeclares) {
    Recorder recorder;
    Base event;
    event.value = 7;
    const std::string data = "!";
    // Methods of zero, one and two parameters all receive the same two arguments, and the extra
    // ones are dropped.
    for (auto listener : {EventListener::member(&recorder, &Recorder::none),
                          EventListener::member(&recorder, &Recorder::one),
                          EventListener::member(&recorder, &Recorder::two)}) {
        listener(event, data);
    }
    std::vector<std::string> lambdaCalls;
    EventListener::of([&] { lambdaCalls.push_back("0"); })(event, data);
    EventListener::of([&](Base& e) { lambdaCalls.push_back(std::to_string(e.value)); })(event, data);
    EventListener::of([&](Base&, const std::string& d) { lambdaCalls.push_back(d); })(event, data);

    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"none", "one:7", "two:7!"}));
    EXPECT_EQ(lambdaCalls, (std::vector<std::string>{"0", "7", "!"}));
    EXPECT_EQ(EventListener::member(&recorder, &Recorder::two).parameterCount(), 2);
}

TEST(Listener, MemberListenersCompareByObjectAndMethod) {
    Recorder first;
    Recorder second;
    EXPECT_EQ(EventListener::member(&first, &Recorder::one), EventListener::member(&first, &Recorder::one));
    EXPECT_FALSE(EventListener::member(&first, &Recorder::one) == EventListener::member(&second, &Recorder::one))
        << "the same method of another object is another listener";
    EXPECT_FALSE(EventListener::member(&first, &Recorder::none) == EventListener::member(&first, &Recorder::other))
        << "another method of the same object is another listener";
}

TEST(Listener, LambdaListenersEqualOnlyTheirOwnCopies) {
    auto function = [] {};
    const auto listener = EventListener::of(function);
    const auto copy = listener;
    EXPECT_EQ(listener, copy);
    // A second wrap of the same lambda is a new listener, even though the function is identical.
    EXPECT_FALSE(listener == EventListener::of(function));
}

TEST(Listener, IsNeverCalledAfterItsObjectIsDestroyed) {
    std::vector<std::string> calls;
    EventListener member;
    EventListener owned;
    {
        Recorder recorder;
        member = EventListener::member(&recorder, &Recorder::none);
        // It is tied to recorder's lifetime though the lambda never touches recorder, so it goes
        // silent along with the member listener.
        owned = EventListener::of(recorder, [&] { calls.push_back("owned"); });
        EXPECT_TRUE(member.isAlive());
    }
    Base event;
    member(event, "");
    owned(event, "");
    EXPECT_FALSE(member.isAlive());
    EXPECT_TRUE(calls.empty());
}

TEST(Listener, ADestroyedObjectsListenerDiffersFromOneOfANewObjectAtTheSameAddress) {
    // Raw storage aligned for Recorder, so the second object is built at exactly the first one's
    // address.
    alignas(Recorder) unsigned char storage[sizeof(Recorder)];
    auto* first = new (storage) Recorder;
    const EventListener stale = EventListener::member(first, &Recorder::none);
    EXPECT_EQ(stale, EventListener::member(first, &Recorder::none));
    // Objects made by placement new are ended by an explicit destructor call, and the storage
    // itself is not freed.
    first->~Recorder();
    auto* second = new (storage) Recorder;
    const EventListener fresh = EventListener::member(second, &Recorder::none);
    EXPECT_FALSE(stale == fresh) << "a dispatcher would keep the dead listener in place of the new one";
    EXPECT_EQ(fresh, EventListener::member(second, &Recorder::none));
    second->~Recorder();
}

TEST(Listener, DownCastsTheEventForListenersOfADerivedType) {
    Recorder recorder;
    auto listener = EventListener::member(&recorder, &Recorder::derived);
    Derived derived;
    listener(derived, "");
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"derived"});
    Other other;
    EXPECT_THROW(listener(other, ""), platform::TypeError) << "a mismatched event is a type coercion failure";
}
