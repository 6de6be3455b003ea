#include "engine/events/Event.h"

#include <utility>
#include <vector>

#include "engine/utils/StringUtil.h"

namespace vovuvuzo {

namespace {

constexpr std::size_t POOLED_TYPE_CAPACITY = 32;

// Events given back with toPool, last in first out. The pool owns them and never lets one go but
// through fromPool.
std::vector<std::shared_ptr<Event>>& eventPool() {
    static std::vector<std::shared_ptr<Event>> pool;
    return pool;
}

}  // namespace

Event::Event(std::string_view type, bool bubbles, platform::Value data)
    : mType(type), mBubbles(bubbles), mData(std::move(data)) {}

std::string Event::toString() const {
    return formatString(R"([{0} type="{1}" bubbles={2}])", className(), mType, mBubbles);
}

Event& Event::reset(std::string_view type, bool bubbles, const platform::Value& data) {
    mType = type;
    mBubbles = bubbles;
    mData = data;
    mTarget = nullptr;
    mCurrentTarget = nullptr;
    mStopsPropagation = false;
    mStopsImmediatePropagation = false;
    return *this;
}

std::shared_ptr<Event> Event::fromPool(std::string_view type, bool bubbles, const platform::Value& data) {
    auto& pool = eventPool();
    if (pool.empty()) {
        // Room for the longer type names, so that reusing the event for another type does not
        // allocate.
        auto event = std::make_shared<Event>(std::string_view(), bubbles, data);
        event->mType.reserve(POOLED_TYPE_CAPACITY);
        event->mType = type;
        return event;
    }
    std::shared_ptr<Event> event = std::move(pool.back());
    pool.pop_back();
    event->mInPool = false;
    event->reset(type, bubbles, data);
    return event;
}

void Event::toPool(Event& event) {
    if (event.mInPool) return;
    event.mData = platform::Value::null();
    event.mTarget = nullptr;
    event.mCurrentTarget = nullptr;
    std::shared_ptr<Event> owned = event.weak_from_this().lock();
    if (!owned) return;
    eventPool().push_back(std::move(owned));
    event.mInPool = true;
}

}  // namespace vovuvuzo
