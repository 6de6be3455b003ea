/*
 * Starts an ImageDecoder job on the worker threads at construction and stores its picture or
 * exception in an Outcome that the job co-owns. take waits for the workers, then returns the
 * picture or rethrows the exception.
 */
#include "platform/media/PendingPicture.h"

#include "platform/app/WorkerThreads.h"
#include "platform/media/ImageDecoder.h"

namespace platform {

PendingPicture::PendingPicture(std::span<const std::uint8_t> encoded) : mOutcome(std::make_shared<Outcome>()) {
    WorkerThreads::submit([encoded, outcome = mOutcome]() -> MainLoop::Task {
        try {
            outcome->picture = ImageDecoder::decode(encoded);
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        // take() waits for the job itself: there is nothing to hand back.
        return nullptr;
    });
}

std::shared_ptr<BitmapData> PendingPicture::take() {
    WorkerThreads::waitForJobs();
    if (mOutcome->failure) std::rethrow_exception(mOutcome->failure);
    return std::move(mOutcome->picture);
}

}  // namespace platform
