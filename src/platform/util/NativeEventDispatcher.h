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
// started; adding or removing during it affects the next dispatch only. A bubbling event is then
// handed up the chain of bubble parents (a display object's parents up to the stage), fixed when
// the dispatch starts; a dispatcher destroyed on the way is skipped, and stopPropagation ends the
// walk once the current dispatcher's listeners have run.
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

protected:
    // The next dispatcher a bubbling event reaches after this one (none by default).
    virtual NativeEventDispatcher* bubbleParent() const noexcept { return nullptr; }
    // Called when the type gains its first listener or loses its last one.
    virtual void listenedTypeChanged(const std::string& /*type*/, bool /*listened*/) {}

private:
    void notify(NativeEvent& event);

    struct Entry {
        NativeListener listener;
        int priority;
    };
    using EntryList = std::vector<Entry>;

    std::map<std::string, std::shared_ptr<const EntryList>, std::less<>> mListeners;
};

}  // namespace platform
