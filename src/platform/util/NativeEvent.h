#pragma once

#include <string>

namespace platform {

class NativeEventDispatcher;

// An event of the platform itself (application, stage, GPU surface, loaders, the native display
// list), as distinct from the engine's own events. Subclasses add their fields (error id and text,
// key codes, progress, ...). A bubbling event travels from its target up the native display list
// (see NativeEventDispatcher::dispatchEvent).
class NativeEvent {
public:
    explicit NativeEvent(std::string type, bool cancelable = false, bool bubbles = false)
        : mType(std::move(type)), mCancelable(cancelable), mBubbles(bubbles) {}
    virtual ~NativeEvent() = default;

    const std::string& type() const noexcept { return mType; }
    bool bubbles() const noexcept { return mBubbles; }
    NativeEventDispatcher* target() const noexcept { return mTarget; }
    NativeEventDispatcher* currentTarget() const noexcept { return mCurrentTarget; }

    void stopPropagation() noexcept { mStopsPropagation = true; }
    void stopImmediatePropagation() noexcept { mStopsPropagation = mStopsImmediatePropagation = true; }
    bool stopsPropagation() const noexcept { return mStopsPropagation; }
    bool stopsImmediatePropagation() const noexcept { return mStopsImmediatePropagation; }

    // Only cancelable events remember a prevented default action.
    void preventDefault() noexcept { mDefaultPrevented = mCancelable; }
    bool isDefaultPrevented() const noexcept { return mDefaultPrevented; }

private:
    friend class NativeEventDispatcher;

    std::string mType;
    bool mCancelable;
    bool mBubbles;
    NativeEventDispatcher* mTarget = nullptr;
    NativeEventDispatcher* mCurrentTarget = nullptr;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    bool mDefaultPrevented = false;
};

}  // namespace platform
