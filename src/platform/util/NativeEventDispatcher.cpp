#include "platform/util/NativeEventDispatcher.h"

#include <algorithm>

namespace platform {

void NativeEventDispatcher::addEventListener(const std::string& type, NativeListener listener, int priority) {
    auto& slot = mListeners[type];
    auto updated = slot ? std::make_shared<EntryList>(*slot) : std::make_shared<EntryList>();
    auto same = [&](const Entry& entry) { return entry.listener == listener; };
    if (std::any_of(updated->begin(), updated->end(), same)) return;
    auto position = std::find_if(updated->begin(), updated->end(),
                                 [&](const Entry& entry) { return entry.priority < priority; });
    updated->insert(position, Entry{std::move(listener), priority});
    slot = std::move(updated);
}

void NativeEventDispatcher::removeEventListener(const std::string& type, const NativeListener& listener) {
    auto found = mListeners.find(type);
    if (found == mListeners.end()) return;
    auto updated = std::make_shared<EntryList>(*found->second);
    std::erase_if(*updated, [&](const Entry& entry) { return entry.listener == listener; });
    if (updated->empty()) {
        mListeners.erase(found);
    } else {
        found->second = std::move(updated);
    }
}

bool NativeEventDispatcher::hasEventListener(const std::string& type) const {
    return mListeners.find(type) != mListeners.end();
}

bool NativeEventDispatcher::dispatchEvent(NativeEvent& event) {
    event.mTarget = this;
    auto found = mListeners.find(event.type());
    if (found == mListeners.end()) return !event.isDefaultPrevented();
    const std::shared_ptr<const EntryList> snapshot = found->second;
    event.mCurrentTarget = this;
    for (const Entry& entry : *snapshot) {
        entry.listener(event);
        if (event.stopsImmediatePropagation()) break;
    }
    return !event.isDefaultPrevented();
}

}  // namespace platform
