#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/Event.h"
#include "engine/utils/NumberProperties.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/Listener.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

// A listener takes no parameter, the event, or the event and its data, as it declares.
using EventListener = platform::Listener<Event&, const platform::Value&>;

// Keeps listeners per event type and delivers events to them, on this object alone or, for a
// bubbling event on an object with a parent, along the chain from this object up through its
// parents. Dispatch is re-entrant: listeners may dispatch, add or remove listeners, or re-parent
// objects; a running dispatch walks the listeners it started with (an added listener is first
// called by the next dispatch, a removed one is still called if its turn had not come), and a
// bubbling dispatch visits the chain as it was when it began, holding its objects alive.
// Dispatchers are held by std::shared_ptr.
class EventDispatcher : public std::enable_shared_from_this<EventDispatcher>,
                        public platform::LifetimeTracked,
                        public NumberProperties {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher() override = default;

    // Appends the listener to the type's list; a listener already registered keeps its place.
    virtual void addEventListener(std::string_view type, const EventListener& listener);
    virtual void removeEventListener(std::string_view type, const EventListener& listener);
    // Drops the listeners of the type, or of every type when the type is empty.
    virtual void removeEventListeners(std::string_view type = {});
    bool hasEventListener(std::string_view type) const;

    // Delivers the event, with this object as its target. A target the event had before (a
    // re-dispatch from inside a listener) is given back afterwards.
    virtual void dispatchEvent(Event& event);
    // Delivers a pooled event made from the arguments; does nothing at all when the event does not
    // bubble and nobody listens for the type.
    void dispatchEventWith(std::string_view type, bool bubbles = false,
                           const platform::Value& data = platform::Value::null());

    // A listener calling `method` on `object`: the same object and method make the same listener.
    // A subclass that overrides the virtual forms brings these in with a using-declaration.
    template <class T, class Method>
    void addEventListener(std::string_view type, T* object, Method method) {
        addEventListener(type, memberListener(object, method));
    }
    template <class T, class Method>
    void removeEventListener(std::string_view type, T* object, Method method) {
        removeEventListener(type, memberListener(object, method));
    }

protected:
    // The object a bubbling event goes on to after this one; null ends the chain. Display objects
    // answer their parent.
    virtual EventDispatcher* bubbleParent() const noexcept { return nullptr; }

    // Calls this object's listeners for the event; true when propagation is to stop.
    bool invokeEvent(Event& event);
    // Delivers the event to this object and its parents in turn.
    void bubbleEvent(Event& event);

private:
    // Touch events walk their touches' chains with invokeEvent.
    friend class TouchEvent;

    using ListenerList = std::vector<EventListener>;
    using ListenerMap = std::map<std::string, std::shared_ptr<ListenerList>, std::less<>>;
    static constexpr std::size_t kInitialListenerCapacity = 4;

    // Removing every listener of a type keeps the type's map node and list aside, so that objects
    // recycled from pools (tweens, delayed calls) register their listeners again without allocating.
    void retireEntry(ListenerMap::iterator entry);
    ListenerMap::iterator restoreOrCreateEntry(std::string_view type);
    // A list replaced while a dispatch walked it is kept for the next copy-on-write, so removing a
    // listener from inside a dispatch (a tween completing) allocates nothing in the steady state.
    std::shared_ptr<ListenerList> takeSpareList();
    void keepAsSpare(std::shared_ptr<ListenerList>& walked) noexcept;

    template <class T, class C, class R, class... P>
    static EventListener memberListener(T* object, R (C::*method)(P...)) {
        return EventListener::member(static_cast<C*>(object), method);
    }
    template <class T, class C, class R, class... P>
    static EventListener memberListener(T* object, R (C::*method)(P...) const) {
        return EventListener::member(static_cast<C*>(object), method);
    }

    // Each list is shared with the dispatches walking it: appends go into the same list, removals
    // replace it with a copy.
    ListenerMap mEventListeners;
    ListenerMap mRetiredListeners;
    std::shared_ptr<ListenerList> mSpareList;
};

}  // namespace vovuvuzo
