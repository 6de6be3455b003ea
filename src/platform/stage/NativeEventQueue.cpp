/*
 * Keeps queued events in arrival order with non-decreasing times, and delivers the front ones
 * whose time has come.
 */
#include "platform/stage/NativeEventQueue.h"

#include <limits>
#include <utility>

namespace platform {

void NativeEventQueue::push(double arrival, Delivery delivery, bool changesPicture) {
    // Newer entries stamped later than the new one are lowered to its time. Queued 10, 20, 30
    // followed by a push at 15 gives 10, 15, 15, 15.
    for (auto entry = mEntries.rbegin(); entry != mEntries.rend() && entry->arrival > arrival; ++entry) {
        entry->arrival = arrival;
    }
    mEntries.push_back(Entry{arrival, std::move(delivery), changesPicture});
}

bool NativeEventQueue::deliverUntil(double time) {
    bool changesPicture = false;
    // The count stops events pushed during delivery from being delivered in this call; because
    // arrivals never decrease, delivery can stop at the first later one.
    for (std::size_t queued = mEntries.size(); queued > 0 && mEntries.front().arrival <= time; --queued) {
        // The entry is removed before it runs, so a delivery that pushes new events leaves the
        // deque consistent.
        Entry entry = std::move(mEntries.front());
        mEntries.pop_front();
        changesPicture = changesPicture || entry.changesPicture;
        entry.delivery();
    }
    return changesPicture;
}

bool NativeEventQueue::deliverAll() { return deliverUntil(std::numeric_limits<double>::infinity()); }

}  // namespace platform
