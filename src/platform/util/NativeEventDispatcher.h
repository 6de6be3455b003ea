#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/util/LifetimeTracked.h"
#include "platform/util/Listener.h"
#include "platform/util/NativeEvent.h"

namespace platform {

// Dispatcher of platform events: listeners per type, called in order of descending priority and,
// within one priority, in order of registration. A dispatch walks the listeners registered when it
// started; adding or removing during it affects the next dispatch only.
class NativeEventDispatcher : public LifetimeTracked {
public:
    using NativeListener = Listener<NativeEvent&>;

    NativeEventDispatcher() = default;
    NativeEventDispatcher(const NativeEventDispatcher&) = delete;
    NativeEventDispatcher& operator=(const NativeEventDispatcher&) = delete;
    virtual ~NativeEventDispatcher() = default;

    // A listener already registered for the type keeps its place and priority.
    void addEventListener(const std::string& type, NativeListener listener, int priority = 0);
    void removeEventListener(const std::string& type, const NativeListener& listener);
    bool hasEventListener(const std::string& type) const;

    // Returns false when a listener prevented the event's default action.
    bool dispatchEvent(NativeEvent& event);

private:
    struct Entry {
        NativeListener listener;
        int priority;
    };
    using EntryList = std::vector<Entry>;

    std::map<std::string, std::shared_ptr<const EntryList>, std::less<>> mListeners;
};

}  // namespace platform
