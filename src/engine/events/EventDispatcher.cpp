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
    auto found = mEventListeners.find(type);
    if (found == mEventListeners.end()) found = restoreOrCreateEntry(type);
    std::shared_ptr<ListenerList>& listeners = found->second;
    if (std::find(listeners->begin(), listeners->end(), listener) != listeners->end()) return;
    const bool walkedByDispatch = listeners.use_count() > 1;
    if (walkedByDispatch && listeners->size() == listeners->capacity()) {
        // Growing the list in place would move the listeners, the one being called among them, out
        // from under the running dispatch; it keeps walking the old list instead.
        auto grown = takeSpareList();
        grown->reserve(2 * listeners->size() + 1);
        grown->assign(listeners->begin(), listeners->end());
        listeners = std::move(grown);
    }
    listeners->push_back(listener);
}

void EventDispatcher::removeEventListener(std::string_view type, const EventListener& listener) {
    const auto found = mEventListeners.find(type);
    if (found == mEventListeners.end()) return;
    ListenerList& listeners = *found->second;
    const auto position = std::find(listeners.begin(), listeners.end(), listener);
    if (position == listeners.end()) return;
    if (found->second.use_count() == 1) {
        // No dispatch walks the list: it can change in place without anyone seeing the difference.
        listeners.erase(position);
        return;
    }
    auto remaining = takeSpareList();
    remaining->reserve(listeners.size() - 1);
    std::copy_if(listeners.begin(), listeners.end(), std::back_inserter(*remaining),
                 [&](const EventListener& each) { return !(each == listener); });
    found->second = std::move(remaining);
}

void EventDispatcher::removeEventListeners(std::string_view type) {
    if (type.empty()) {
        while (!mEventListeners.empty()) retireEntry(mEventListeners.begin());
        return;
    }
    const auto found = mEventListeners.find(type);
    if (found != mEventListeners.end()) retireEntry(found);
}

void EventDispatcher::retireEntry(ListenerMap::iterator entry) {
    std::shared_ptr<ListenerList>& listeners = entry->second;
    if (listeners.use_count() == 1) {
        listeners->clear();
    } else {
        // A running dispatch still walks this list: it keeps it, the entry gets another one.
        listeners = takeSpareList();
    }
    mRetiredListeners.insert(mEventListeners.extract(entry));
}

EventDispatcher::ListenerMap::iterator EventDispatcher::restoreOrCreateEntry(std::string_view type) {
    const auto retired = mRetiredListeners.find(type);
    if (retired != mRetiredListeners.end()) {
        return mEventListeners.insert(mRetiredListeners.extract(retired)).position;
    }
    return mEventListeners.emplace(std::string(type), takeSpareList()).first;
}

std::shared_ptr<EventDispatcher::ListenerList> EventDispatcher::takeSpareList() {
    if (!mSpareList) {
        auto list = std::make_shared<ListenerList>();
        list->reserve(kInitialListenerCapacity);
        return list;
    }
    mSpareList->clear();
    return std::move(mSpareList);
}

void EventDispatcher::keepAsSpare(std::shared_ptr<ListenerList>& walked) noexcept {
    // Held by nobody else: a listener replaced the type's list while it was being walked.
    if (walked.use_count() == 1) mSpareList = std::move(walked);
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
    std::shared_ptr<ListenerList> listeners = found->second;
    const std::size_t count = listeners->size();
    if (count == 0) return false;
    event.setCurrentTarget(this);
    try {
        for (std::size_t index = 0; index < count; ++index) {
            (*listeners)[index](event, event.data());
            if (event.stopsImmediatePropagation()) break;
        }
    } catch (...) {
        keepAsSpare(listeners);
        throw;
    }
    keepAsSpare(listeners);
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
