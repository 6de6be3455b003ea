#pragma once

#include <string>

namespace platform {

class NativeEventDispatcher;

// An event of the platform itself (application, stage, GPU surface, loaders), as distinct from the
// engine's own events. Subclasses add their fields (error id and text, key codes, progress, ...).
class NativeEvent {
public:
    explicit NativeEvent(std::string type, bool cancelable = false) : mType(std::move(type)), mCancelable(cancelable) {}
    virtual ~NativeEvent() = default;

    const std::string& type() const noexcept { return mType; }
    NativeEventDispatcher* target() const noexcept { return mTarget; }
    NativeEventDispatcher* currentTarget() const noexcept { return mCurrentTarget; }

    void stopPropagation() noexcept { mStopsPropagation = true; }
    void stopImmediatePropagation() noexcept { mStopsPropagation = mStopsImmediatePropagation = true; }
    bool stopsImmediatePropagation() const noexcept { return mStopsImmediatePropagation; }

    // Only cancelable events remember a prevented default action.
    void preventDefault() noexcept { mDefaultPrevented = mCancelable; }
    bool isDefaultPrevented() const noexcept { return mDefaultPrevented; }

private:
    friend class NativeEventDispatcher;

    std::string mType;
    bool mCancelable;
    NativeEventDispatcher* mTarget = nullptr;
    NativeEventDispatcher* mCurrentTarget = nullptr;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    bool mDefaultPrevented = false;
};

}  // namespace platform
