#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/util/Value.h"

namespace vovuvuzo {

class EventDispatcher;

// An engine event: a type, a bubbles flag and a data value, delivered by an EventDispatcher to the
// listeners of its type. Events are made with std::make_shared or on the stack; dispatchEventWith
// reuses events from a pool that never frees them, so a listener that keeps a pooled event after
// its call returns holds a valid object that later dispatches rewrite.
class Event : public std::enable_shared_from_this<Event> {
public:
    static constexpr std::string_view ADDED = "added";
    static constexpr std::string_view ADDED_TO_STAGE = "addedToStage";
    static constexpr std::string_view ENTER_FRAME = "enterFrame";
    static constexpr std::string_view REMOVED = "removed";
    static constexpr std::string_view REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr std::string_view TRIGGERED = "triggered";
    static constexpr std::string_view FLATTEN = "flatten";
    static constexpr std::string_view RESIZE = "resize";
    static constexpr std::string_view COMPLETE = "complete";
    static constexpr std::string_view CONTEXT3D_CREATE = "context3DCreate";
    static constexpr std::string_view ROOT_CREATED = "rootCreated";
    static constexpr std::string_view REMOVE_FROM_JUGGLER = "removeFromJuggler";
    static constexpr std::string_view TEXTURES_RESTORED = "texturesRestored";
    static constexpr std::string_view IO_ERROR = "ioError";
    static constexpr std::string_view SECURITY_ERROR = "securityError";
    static constexpr std::string_view PARSE_ERROR = "parseError";
    static constexpr std::string_view FATAL_ERROR = "fatalError";
    static constexpr std::string_view CHANGE = "change";
    static constexpr std::string_view CANCEL = "cancel";
    static constexpr std::string_view SCROLL = "scroll";
    static constexpr std::string_view OPEN = "open";
    static constexpr std::string_view CLOSE = "close";
    static constexpr std::string_view SELECT = "select";
    static constexpr std::string_view READY = "ready";

    explicit Event(std::string_view type, bool bubbles = false, platform::Value data = platform::Value::null());
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Ends the event's way up the bubble chain once the current object's listeners have run.
    void stopPropagation() noexcept { mStopsPropagation = true; }
    // Skips the current object's remaining listeners as well.
    void stopImmediatePropagation() noexcept {
        mStopsPropagation = true;
        mStopsImmediatePropagation = true;
    }

    // `[Event type="added" bubbles=true]`, with the class name of the event.
    std::string toString() const;
    // The class name without namespace, as toString shows it.
    virtual std::string_view className() const noexcept { return "Event"; }

    bool bubbles() const noexcept { return mBubbles; }
    // The object the event was dispatched on; null until dispatched.
    EventDispatcher* target() const noexcept { return mTarget; }
    // The object whose listeners are being called.
    EventDispatcher* currentTarget() const noexcept { return mCurrentTarget; }
    const std::string& type() const noexcept { return mType; }
    const platform::Value& data() const noexcept { return mData; }
    bool stopsPropagation() const noexcept { return mStopsPropagation; }
    bool stopsImmediatePropagation() const noexcept { return mStopsImmediatePropagation; }

    // Stores type, bubbles and data, clears target, current target and both stop flags.
    Event& reset(std::string_view type, bool bubbles = false, const platform::Value& data = platform::Value::null());

    // The most recently pooled event, reset with these values; a new event when the pool is empty.
    static std::shared_ptr<Event> fromPool(std::string_view type, bool bubbles = false,
                                           const platform::Value& data = platform::Value::null());
    // Clears the event's data, target and current target and keeps it for fromPool. An event that is
    // already pooled is left alone, so one object is never handed to two users. An event that no
    // shared_ptr owns (one on the stack) is cleared but not kept: the pool could not keep it alive.
    static void toPool(Event& event);

protected:
    void setTarget(EventDispatcher* target) noexcept { mTarget = target; }
    void setCurrentTarget(EventDispatcher* currentTarget) noexcept { mCurrentTarget = currentTarget; }
    void setData(platform::Value data) noexcept { mData = std::move(data); }

private:
    friend class EventDispatcher;

    EventDispatcher* mTarget = nullptr;
    EventDispatcher* mCurrentTarget = nullptr;
    std::string mType;
    bool mBubbles = false;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    platform::Value mData;
    bool mInPool = false;
};

}  // namespace vovuvuzo
