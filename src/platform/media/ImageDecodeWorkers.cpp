#include "platform/media/ImageDecodeWorkers.h"

#include <exception>
#include <utility>

#include "platform/app/WorkerThreads.h"
#include "platform/media/ImageDecoder.h"

namespace platform {

void ImageDecodeWorkers::decode(std::vector<std::uint8_t> bytes, Done done) {
    WorkerThreads::submit([bytes = std::move(bytes), done = std::move(done)]() mutable -> MainLoop::Task {
        std::shared_ptr<BitmapData> picture;
        std::string failure;
        try {
            picture = ImageDecoder::decode(bytes);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        return [done = std::move(done), picture = std::move(picture), failure = std::move(failure)]() mutable {
            done(std::move(picture), std::move(failure));
        };
    });
}

unsigned ImageDecodeWorkers::threadCount() {
    return WorkerThreads::threadCount();
}

}  // namespace platform
