#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace platform {

// The input and window events a stage has received and not yet delivered, in the order they
// arrived, each with the time it arrived (milliseconds on the clock of real time, Clock::realTime)
// and whether it may change what the stage shows (pointer motion alone does not: nothing listens to
// it while the game rests). An event that arrived earlier than those queued before it (input that
// its window system stamped with the time it came, after events stamped when they were read) had
// those come no later than itself: they take its time, and the order stays. A run loop in real time delivers each event before the first step at or
// after its arrival, so that the steps it runs to catch up see input in order and when it came.
// Main thread only.
class NativeEventQueue {
public:
    using Delivery = std::function<void()>;

    void push(double arrival, Delivery delivery, bool changesPicture = true);
    // Delivers, in order, the events queued before this call that arrived at or before `time`;
    // events queued while they are delivered wait for a later call. Returns whether any of those
    // delivered may change what the stage shows.
    bool deliverUntil(double time);
    // Delivers every event queued before this call.
    bool deliverAll();
    bool empty() const noexcept { return mEntries.empty(); }
    std::size_t size() const noexcept { return mEntries.size(); }

private:
    struct Entry {
        double arrival;
        Delivery delivery;
        bool changesPicture;
    };

    std::deque<Entry> mEntries;
};

}  // namespace platform
