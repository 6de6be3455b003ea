// The events a stage received, delivered in order up to a time.
#include "platform/stage/NativeEventQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::NativeEventQueue;

// Events delivered up to a time, in the order they were queued; one that came earlier than those
// queued before it (a window system's own time after the stage's reading time) brings them along,
// since they came before it, and keeps them in order.
TEST(NativeEventQueueTest, EventsAreDeliveredInOrderUpToATimeAndAnEarlierOneBringsThoseBeforeIt) {
    std::vector<std::string> delivered;
    NativeEventQueue queue;
    const auto push = [&](const char* name, double arrival) {
        queue.push(arrival, [&delivered, name] { delivered.emplace_back(name); });
    };
    push("focus, read at 100", 100);
    push("key, stamped 40", 40);
    push("text of the key, read at 100", 100);
    push("button, read at 130", 130);
    queue.deliverUntil(30);
    EXPECT_TRUE(delivered.empty());
    queue.deliverUntil(40);
    EXPECT_EQ(delivered, (std::vector<std::string>{"focus, read at 100", "key, stamped 40"}));
    queue.deliverUntil(120);
    EXPECT_EQ(delivered.size(), 3u);
    queue.deliverAll();
    EXPECT_EQ(delivered.back(), "button, read at 130");
    EXPECT_TRUE(queue.empty());
}

}  // namespace
