#include "platform/util/NativeEventDispatcher.h"

#include <algorithm>

namespace platform {

void NativeEventDispatcher::addEventListener(const std::string& type, NativeListener listener, int priority) {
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
    struct Stop {
        NativeEventDispatcher* dispatcher;
        std::weak_ptr<const void> lifetime;
    };
    std::vector<Stop> path;
    for (NativeEventDispatcher* node = this; node; node = node->bubbleParent()) {
        path.push_back({node, node->lifetimeToken()});
    }
    for (const Stop& stop : path) {
        if (stop.lifetime.expired()) continue;
        stop.dispatcher->notify(event);
        if (event.stopsPropagation()) break;
    }
    return !event.isDefaultPrevented();
}

void NativeEventDispatcher::notify(NativeEvent& event) {
    auto found = mListeners.find(event.type());
    if (found == mListeners.end()) return;
    const std::shared_ptr<const EntryList> snapshot = found->second;
    event.mCurrentTarget = this;
    for (const Entry& entry : *snapshot) {
        entry.listener(event);
        if (event.stopsImmediatePropagation()) break;
    }
}

}  // namespace platform
