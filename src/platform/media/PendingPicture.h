#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "platform/media/BitmapData.h"

namespace platform {

// A picture that decodes (ImageDecoder) on the worker threads from the moment it is made, for a
// caller on the main thread that has other work to do before it needs the pixels: start-up decodes
// its launch picture while the GPU context is being created. Main thread only.
class PendingPicture {
public:
    // The bytes must outlive the decode (compiled-in data does).
    explicit PendingPicture(std::span<const std::uint8_t> encoded);

    // The picture, waiting for the decode to end; throws the decoder's error. Only once.
    std::shared_ptr<BitmapData> take();

private:
    // Written by the worker thread; read once its job has run.
    struct Outcome {
        std::shared_ptr<BitmapData> picture;
        std::exception_ptr failure;
    };

    std::shared_ptr<Outcome> mOutcome;
};

}  // namespace platform
