#pragma once

#include <memory>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {

class Bitmap;

// What a Loader reports about its load: "complete" (a NativeEvent; content() is set by then) or
// "ioError" (an ErrorEvent), each on a later turn of the main loop.
class LoaderInfo : public NativeEventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* IO_ERROR = "ioError";

    // The decoded picture of the last completed load, null before and after a failed one.
    const std::shared_ptr<Bitmap>& content() const noexcept { return mContent; }

private:
    friend class Loader;

    std::shared_ptr<Bitmap> mContent;
    // Counts loads, so that a delivery for a load that was replaced or unloaded is dropped.
    unsigned mLoadNumber = 0;
};

}  // namespace platform
