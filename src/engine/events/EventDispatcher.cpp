#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vovuvuzo {

namespace {

// One object of a bubble chain, held alive for the dispatch when a shared_ptr owns it.
struct ChainLink {
    std::shared_ptr<EventDispatcher> owner;
    EventDispatcher* dispatcher;
};
using BubbleChain = std::vector<ChainLink>;

// Empty chains kept for reuse; a dispatch nested in a listener takes one of its own, so the pool
// grows to the deepest nesting seen.
std::vector<BubbleChain>& bubbleChains() {
    static std::vector<BubbleChain> chains;
    return chains;
}

BubbleChain takeBubbleChain() {
    auto& pool = bubbleChains();
    if (pool.empty()) return {};
    BubbleChain chain = std::move(pool.back());
    pool.pop_back();
    return chain;
}

void giveBackBubbleChain(BubbleChain chain) {
    // Releasing the links may destroy objects whose destructors dispatch again: the chain joins the
    // pool only once it is empty.
    chain.clear();
    bubbleChains().push_back(std::move(chain));
}

}  // namespace

void EventDispatcher::addEventListener(std::string_view type, const EventListener& listener) {
    const auto found = mEventListeners.find(type);
    if (found == mEventListeners.end()) {
        mEventListeners.emplace(std::string(type), std::make_shared<ListenerList>(1, listener));
        return;
    }
    std::shared_ptr<ListenerList>& listeners = found->second;
    if (std::find(listeners->begin(), listeners->end(), listener) != listeners->end()) return;
    const bool walkedByDispatch = listeners.use_count() > 1;
    if (walkedByDispatch && listeners->size() == listeners->capacity()) {
        // Growing the list in place would move the listeners, the one being called among them, out
        // from under the running dispatch; it keeps walking the old list instead.
        auto grown = std::make_shared<ListenerList>();
        grown->reserve(2 * listeners->size() + 1);
        grown->assign(listeners->begin(), listeners->end());
        listeners = std::move(grown);
    }
    listeners->push_back(listener);
}

void EventDispatcher::removeEventListener(std::string_view type, const EventListener& listener) {
    const auto found = mEventListeners.find(type);
    if (found == mEventListeners.end()) return;
    const ListenerList& listeners = *found->second;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) return;
    auto remaining = std::make_shared<ListenerList>();
    remaining->reserve(listeners.size() - 1);
    std::copy_if(listeners.begin(), listeners.end(), std::back_inserter(*remaining),
                 [&](const EventListener& each) { return !(each == listener); });
    found->second = std::move(remaining);
}

void EventDispatcher::removeEventListeners(std::string_view type) {
    if (type.empty()) {
        mEventListeners.clear();
        return;
    }
    const auto found = mEventListeners.find(type);
    if (found != mEventListeners.end()) mEventListeners.erase(found);
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    const auto found = mEventListeners.find(type);
    return found != mEventListeners.end() && !found->second->empty();
}

void EventDispatcher::dispatchEvent(Event& event) {
    if (!event.bubbles() && !mEventListeners.contains(event.type())) return;
    // Listeners may drop the last owner of this object; it lives until the dispatch ends.
    const std::shared_ptr<EventDispatcher> keepAlive = weak_from_this().lock();
    EventDispatcher* const previousTarget = event.target();
    event.setTarget(this);
    try {
        if (event.bubbles() && bubbleParent()) {
            bubbleEvent(event);
        } else {
            invokeEvent(event);
        }
    } catch (...) {
        if (previousTarget) event.setTarget(previousTarget);
        throw;
    }
    if (previousTarget) event.setTarget(previousTarget);
}

void EventDispatcher::dispatchEventWith(std::string_view type, bool bubbles, const platform::Value& data) {
    if (!bubbles && !hasEventListener(type)) return;
    const std::shared_ptr<Event> event = Event::fromPool(type, bubbles, data);
    try {
        dispatchEvent(*event);
    } catch (...) {
        Event::toPool(*event);
        throw;
    }
    Event::toPool(*event);
}

bool EventDispatcher::invokeEvent(Event& event) {
    const auto found = mEventListeners.find(event.type());
    if (found == mEventListeners.end()) return false;
    // The dispatch walks the list as it is now: appends come after `count`, removals replace the
    // type's list and leave this one as it is.
    const std::shared_ptr<const ListenerList> listeners = found->second;
    const std::size_t count = listeners->size();
    if (count == 0) return false;
    event.setCurrentTarget(this);
    for (std::size_t index = 0; index < count; ++index) {
        (*listeners)[index](event, event.data());
        if (event.stopsImmediatePropagation()) return true;
    }
    return event.stopsPropagation();
}

void EventDispatcher::bubbleEvent(Event& event) {
    BubbleChain chain = takeBubbleChain();
    try {
        for (EventDispatcher* link = this; link; link = link->bubbleParent()) {
            chain.push_back({link->weak_from_this().lock(), link});
        }
        for (const ChainLink& link : chain) {
            if (link.dispatcher->invokeEvent(event)) break;
        }
    } catch (...) {
        giveBackBubbleChain(std::move(chain));
        throw;
    }
    giveBackBubbleChain(std::move(chain));
}

}  // namespace vovuvuzo
