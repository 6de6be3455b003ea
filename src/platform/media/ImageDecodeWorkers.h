#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/BitmapData.h"

namespace platform {

// Decodes pictures (ImageDecoder) off the main thread, on the WorkerThreads. Each result is
// handed back on a later turn of the main loop (MainLoop), never inside decode(), in the order the
// pictures finish. The threads start with the first decode and end with the process.
class ImageDecodeWorkers {
public:
    // The picture, or null and the decoder's error text.
    using Done = std::function<void(std::shared_ptr<BitmapData> picture, std::string failure)>;

    ImageDecodeWorkers() = delete;

    // Main thread only.
    static void decode(std::vector<std::uint8_t> bytes, Done done);
    static unsigned threadCount();
};

}  // namespace platform
