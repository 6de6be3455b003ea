/*
 * Keeps one immutable listener list per type, shared by pointer; add and remove build an edited
 * copy and swap it in, so a running notify keeps iterating its own snapshot. dispatchEvent sets
 * the target, then either notifies this dispatcher alone or records the whole bubble chain with
 * lifetime tokens before any listener runs and notifies each stop still alive.
 */
#include "platform/util/NativeEventDispatcher.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace platform {

namespace {

// A dispatcher on a bubbling event's way, and whether it still exists.
struct BubbleStop {
    NativeEventDispatcher* dispatcher;
    std::weak_ptr<const void> lifetime;
};

// Bubble chains are a display object's ancestors: this many stops are kept on the stack, so that a
// dispatch allocates nothing; a deeper chain goes on to the heap.
constexpr std::size_t STOPS_ON_STACK = 32;

}  // namespace

void NativeEventDispatcher::addEventListener(const std::string& type, NativeListener listener, int priority) {
    // A new type gets a null slot here, which marks the first listener.
    auto& slot = mListeners[type];
    const bool first = !slot;
    auto updated = slot ? std::make_shared<EntryList>(*slot) : std::make_shared<EntryList>();
    auto same = [&](const Entry& entry) { return entry.listener == listener; };
    if (std::any_of(updated->begin(), updated->end(), same)) return;
    auto position = std::find_if(updated->begin(), updated->end(),
                                 [&](const Entry& entry) { return entry.priority < priority; });
    updated->insert(position, Entry{std::move(listener), priority});
    slot = std::move(updated);
    if (first) listenedTypeChanged(type, true);
}

void NativeEventDispatcher::removeEventListener(const std::string& type, const NativeListener& listener) {
    auto found = mListeners.find(type);
    if (found == mListeners.end()) return;
    auto updated = std::make_shared<EntryList>(*found->second);
    std::erase_if(*updated, [&](const Entry& entry) { return entry.listener == listener; });
    // An emptied type is erased, so hasEventListener stays a plain lookup.
    if (updated->empty()) {
        mListeners.erase(found);
        listenedTypeChanged(type, false);
    } else {
        found->second = std::move(updated);
    }
}

bool NativeEventDispatcher::hasEventListener(const std::string& type) const {
    return mListeners.find(type) != mListeners.end();
}

bool NativeEventDispatcher::dispatchEvent(NativeEvent& event) {
    event.mTarget = this;
    if (!event.bubbles()) {
        notify(event);
        return !event.isDefaultPrevented();
    }
    // The arena serves the 32 reserved stops from this stack buffer; a longer chain grows the
    // vector into memory from the default upstream resource.
    alignas(BubbleStop) std::array<std::byte, STOPS_ON_STACK * sizeof(BubbleStop)> storage;
    std::pmr::monotonic_buffer_resource arena(storage.data(), storage.size());
    std::pmr::vector<BubbleStop> path(&arena);
    path.reserve(STOPS_ON_STACK);
    // Fixing the path first means a listener that reparents an object leaves this dispatch's route
    // unchanged.
    for (NativeEventDispatcher* node = this; node; node = node->bubbleParent()) {
        path.push_back({node, node->lifetimeToken()});
    }
    for (const BubbleStop& stop : path) {
        // An expired token means an earlier listener destroyed that dispatcher, so its pointer is
        // never used.
        if (stop.lifetime.expired()) continue;
        stop.dispatcher->notify(event);
        if (event.stopsPropagation()) break;
    }
    return !event.isDefaultPrevented();
}

void NativeEventDispatcher::notify(NativeEvent& event) {
    auto found = mListeners.find(event.type());
    if (found == mListeners.end()) return;
    // Holding the pointer keeps the list alive even when a listener replaces or erases this type's
    // entry.
    const std::shared_ptr<const EntryList> snapshot = found->second;
    event.mCurrentTarget = this;
    for (const Entry& entry : *snapshot) {
        // A listener whose object is gone returns without calling.
        entry.listener(event);
        if (event.stopsImmediatePropagation()) break;
    }
}

}  // namespace platform
