/*
 * Tests the Event pool: reuse and reset by fromPool and toPool, at most one pool entry per event,
 * when dispatchEventWith takes an event from the pool, and events not owned by shared_ptr. It also
 * checks that toString names the dynamic class and that KeyboardEvent, ResizeEvent and
 * EnterFrameEvent read or keep their figures in the event's data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"
#include "platform/geom/Point.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"

using vovuvuzo::Event;
using vovuvuzo::EventDispatcher;
using vovuvuzo::EventListener;

TEST(EventPool, FromPoolAfterToPoolReturnsTheSameEventReset) {
    const auto dispatcher = std::make_shared<EventDispatcher>();
    // The listener sets a stop flag, so the test can show that reuse clears it.
    dispatcher->addEventListener("a", EventListener::of([](Event& event) { event.stopImmediatePropagation(); }));
    const auto event = Event::fromPool("a", false, 1);
    dispatcher->dispatchEvent(*event);
    ASSERT_TRUE(event->stopsImmediatePropagation());

    // toPool clears the data and the target right away, not only when the event is handed out
    // again.
    Event::toPool(*event);
    EXPECT_TRUE(event->data().isNull()) << "toPool clears the data";
    EXPECT_EQ(event->target(), nullptr) << "toPool clears the target";
    const auto reused = Event::fromPool("b", true, "x");

    // The event pooled just now is the one fromPool hands out next, retyped and with its bubbles
    // flag and data set anew.
    EXPECT_EQ(reused, event);
    EXPECT_EQ(reused->type(), "b");
    EXPECT_TRUE(reused->bubbles());
    EXPECT_EQ(reused->data(), platform::Value("x"));
    EXPECT_EQ(reused->target(), nullptr);
    EXPECT_EQ(reused->currentTarget(), nullptr);
    EXPECT_FALSE(reused->stopsPropagation()) << "stop flags are cleared";
    EXPECT_FALSE(reused->stopsImmediatePropagation());
}

TEST(EventPool, AnEventGoesBackIntoThePoolOnlyOnce) {
    const auto event = Event::fromPool("a");
    Event::toPool(*event);
    // The second toPool of the same event must not add a second entry. Otherwise both fromPool
    // calls below would return the same object.
    Event::toPool(*event);
    const auto first = Event::fromPool("b");
    const auto second = Event::fromPool("c");
    EXPECT_EQ(first, event);
    EXPECT_NE(second, event) << "a second toPool must not let two users share one event";

    const auto dispatcher = std::make_shared<EventDispatcher>();
    std::shared_ptr<Event> kept;
    // The listener pools the event itself. dispatchEventWith must then not pool it again, so only
    // one fromPool below returns it.
    dispatcher->addEventListener("t", EventListener::of([&](Event& e) {
        kept = e.shared_from_this();
        Event::toPool(e);
    }));
    dispatcher->dispatchEventWith("t");
    EXPECT_EQ(Event::fromPool("d"), kept);
    EXPECT_NE(Event::fromPool("e"), kept) << "dispatchEventWith returned an event a listener had pooled already";
}

TEST(EventPool, DispatchEventWithTakesAnEventOnlyWhenItHasToDeliverOne) {
    struct Case {
        const char* behaviour;
        bool bubbles;
        bool listening;
        bool takesEvent;
    };
    // An event is taken only when it can be delivered: it bubbles, or a listener exists for the
    // type. Otherwise the pool is not touched.
    const std::vector<Case> cases = {
        {"not bubbling, nobody listens: nothing taken", false, false, false},
        {"bubbling, nobody listens: taken and given back", true, false, true},
        {"not bubbling, a listener: taken and given back", false, true, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.behaviour);
        const auto dispatcher = std::make_shared<EventDispatcher>();
        if (testCase.listening) dispatcher->addEventListener("sent", EventListener::of([] {}));
        const auto pooled = Event::fromPool("before");
        // Put back first so it is the next event the pool hands out, and its type shows whether
        // dispatchEventWith used it.
        Event::toPool(*pooled);

        dispatcher->dispatchEventWith("sent", testCase.bubbles, 5);

        EXPECT_EQ(pooled->type(), testCase.takesEvent ? "sent" : "before");
        EXPECT_TRUE(pooled->data().isNull()) << "a pooled event holds no data";
        EXPECT_EQ(Event::fromPool("after"), pooled) << "the event is back in the pool";
    }
}

TEST(EventPool, AnEventNotOwnedBySharedPtrIsClearedButNotKept) {
    Event onStack("a", false, 3);
    // Without a shared_ptr owner, toPool can clear the event but has nothing to keep, so fromPool
    // returns some other event.
    Event::toPool(onStack);
    EXPECT_TRUE(onStack.data().isNull());
    EXPECT_NE(Event::fromPool("b").get(), &onStack);
}

TEST(Event, ToStringNamesClassTypeAndBubbles) {
    struct Case {
        std::shared_ptr<Event> event;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::make_shared<Event>("added", true), R"([Event type="added" bubbles=true])"},
        {std::make_shared<vovuvuzo::EnterFrameEvent>("enterFrame", 0.5),
         R"([EnterFrameEvent type="enterFrame" bubbles=false])"},
        {std::make_shared<vovuvuzo::KeyboardEvent>("keyDown"), R"([KeyboardEvent type="keyDown" bubbles=false])"},
        {std::make_shared<vovuvuzo::ResizeEvent>("resize", 1, 2, true), R"([ResizeEvent type="resize" bubbles=true])"},
    };
    // The format is [Class type="..." bubbles=...], with the dynamic class name of the event.
    for (const auto& testCase : cases) EXPECT_EQ(testCase.event->toString(), testCase.expected);
}

TEST(KeyboardEvent, TakesModifiersInTheOrderCtrlAltShift) {
    // Arguments follow type, charCode, keyCode, keyLocation, then ctrl, alt and shift, so the
    // flags true, false, true set ctrl and shift.
    vovuvuzo::KeyboardEvent event(vovuvuzo::KeyboardEvent::KEY_DOWN, 97, 65, 1, true, false, true);
    EXPECT_TRUE(event.ctrlKey());
    EXPECT_FALSE(event.altKey());
    EXPECT_TRUE(event.shiftKey());
    EXPECT_EQ(event.charCode(), 97u);
    EXPECT_EQ(event.keyCode(), 65u);
    EXPECT_EQ(event.keyLocation(), 1u);
    EXPECT_EQ(event.data(), platform::Value(65)) << "the data is the key code";
    EXPECT_FALSE(event.bubbles());

    EXPECT_FALSE(event.isDefaultPrevented());
    event.preventDefault();
    EXPECT_TRUE(event.isDefaultPrevented());
}

TEST(ResizeEvent, CarriesTheSizeAsAPoint) {
    vovuvuzo::ResizeEvent event(vovuvuzo::ResizeEvent::RESIZE, 320, 480);
    EXPECT_EQ(event.width(), 320);
    EXPECT_EQ(event.height(), 480);
    // The width and height are stored as a platform::Point in the data, and asReference returns
    // nullptr when the data holds anything else.
    const auto point = event.data().asReference<platform::Point>();
    ASSERT_NE(point, nullptr) << "the data is a platform point";
    EXPECT_EQ(*point, platform::Point(320, 480));

    // Reset replaces the data with the number 7, so width() has no point to read and throws
    // TypeError.
    event.reset("resize", false, 7);
    EXPECT_THROW(event.width(), platform::TypeError) << "width of an event whose data is no point";
}

TEST(EnterFrameEvent, PassedTimeIsTheDataAsANumberOrZero) {
    struct Case {
        platform::Value data;
        double expected;
    };
    // A number becomes the passed time, an integer 2 included. A string is not parsed, so "0.5"
    // gives 0, and null and default-constructed values also give 0.
    const std::vector<Case> cases = {
        {0.25, 0.25}, {2, 2.0}, {"0.5", 0.0}, {platform::Value::null(), 0.0}, {platform::Value(), 0.0}};
    vovuvuzo::EnterFrameEvent event(vovuvuzo::EnterFrameEvent::ENTER_FRAME, 0.125);
    EXPECT_EQ(event.passedTime(), 0.125);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.data.toString());
        // Reset changes only the data. The same EnterFrameEvent reports each case's value.
        event.reset("enterFrame", false, testCase.data);
        EXPECT_EQ(event.passedTime(), testCase.expected);
    }
}
