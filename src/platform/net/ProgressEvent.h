#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// How far a load has come: the bytes received so far and the bytes expected (0 when the source
// does not say).
class ProgressEvent : public NativeEvent {
public:
    static constexpr const char* PROGRESS = "progress";

    ProgressEvent(std::string type, double bytesLoaded, double bytesTotal)
        : NativeEvent(std::move(type)), mBytesLoaded(bytesLoaded), mBytesTotal(bytesTotal) {}

    double bytesLoaded() const noexcept { return mBytesLoaded; }
    double bytesTotal() const noexcept { return mBytesTotal; }

private:
    double mBytesLoaded;
    double mBytesTotal;
};

}  // namespace platform
