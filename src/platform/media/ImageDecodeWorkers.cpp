/*
 * Runs picture decodes on the WorkerThreads and hands each result back as a MainLoop task. A plain
 * decode submits a job whose returned task calls the callback. A decode ahead first queues a
 * DecodedAhead record on the main thread, so a later decode() of equal bytes can claim it. The
 * claimer then either posts the finished outcome or leaves its callback for the worker to call.
 * Records whose bytes nobody holds any more are dropped before lookups.
 */
#include "platform/media/ImageDecodeWorkers.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/app/WorkerThreads.h"
#include "platform/media/ImageDecoder.h"

namespace platform {

namespace {

struct Outcome {
    std::shared_ptr<BitmapData> picture;
    std::string failure;
};

Outcome decodeOutcome(const std::vector<std::uint8_t>& bytes) {
    Outcome outcome;
    try {
        // Any std::exception, including the decoder's Error, becomes failure text, and the picture
        // stays null.
        outcome.picture = ImageDecoder::decode(bytes);
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
    return outcome;
}

MainLoop::Task handingBack(ImageDecodeWorkers::Done done, Outcome outcome) {
    return [done = std::move(done), outcome = std::move(outcome)]() mutable {
        done(std::move(outcome.picture), std::move(outcome.failure));
    };
}

// A picture decoded ahead. The worker and the main thread meet under the mutex: whichever comes
// second (the worker with the outcome, decode() with the callback) hands the outcome back. The
// bytes are held by whoever read them, and by the worker while it decodes them.
struct DecodedAhead {
    std::weak_ptr<const std::vector<std::uint8_t>> bytes;
    std::mutex mutex;
    bool finished = false;
    Outcome outcome;
    ImageDecodeWorkers::Done done;
};

// Main thread only: the pictures decoded ahead that nobody asked for yet, oldest first.
std::deque<std::shared_ptr<DecodedAhead>>& waitingAhead() {
    // Never destroyed, so the queue stays usable during static destruction.
    static auto& waiting = *new std::deque<std::shared_ptr<DecodedAhead>>;
    return waiting;
}

void dropUnclaimable() {
    std::erase_if(waitingAhead(), [](const auto& ahead) { return ahead->bytes.expired(); });
}

std::deque<std::shared_ptr<DecodedAhead>>::iterator findAhead(const std::vector<std::uint8_t>& bytes) {
    auto& waiting = waitingAhead();
    return std::find_if(waiting.begin(), waiting.end(), [&](const auto& ahead) {
        const auto held = ahead->bytes.lock();
        // Matches by content, not identity, so a decode() given a copy of the read bytes still
        // finds the record.
        return held && *held == bytes;
    });
}

std::shared_ptr<DecodedAhead> claimAhead(const std::vector<std::uint8_t>& bytes) {
    dropUnclaimable();
    const auto found = findAhead(bytes);
    if (found == waitingAhead().end()) return nullptr;
    std::shared_ptr<DecodedAhead> claimed = *found;
    waitingAhead().erase(found);
    return claimed;
}

void handOver(DecodedAhead& ahead, ImageDecodeWorkers::Done done) {
    const std::lock_guard lock(ahead.mutex);
    if (ahead.finished) {
        // The worker already stored its outcome and returned no task, so the main thread posts it;
        // the post runs on a later turn, never inside decode().
        MainLoop::post(handingBack(std::move(done), std::move(ahead.outcome)));
    } else {
        // Not finished yet: the worker sees this callback under the same mutex and returns the
        // hand-back task itself.
        ahead.done = std::move(done);
    }
}

}  // namespace

void ImageDecodeWorkers::decode(std::vector<std::uint8_t> bytes, Done done) {
    if (const auto ahead = claimAhead(bytes)) {
        handOver(*ahead, std::move(done));
        return;
    }
    WorkerThreads::submit([bytes = std::move(bytes), done = std::move(done)]() mutable -> MainLoop::Task {
        return handingBack(std::move(done), decodeOutcome(bytes));
    });
}

bool ImageDecodeWorkers::hasRoomAhead() {
    dropUnclaimable();
    return waitingAhead().size() < MAX_DECODED_AHEAD;
}

bool ImageDecodeWorkers::decodeAhead(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    // Pictures of unknown type and bytes already queued start no worker job.
    if (!hasRoomAhead() || ImageDecoder::detect(*bytes) == ImageDecoder::ImageType::Unknown ||
        findAhead(*bytes) != waitingAhead().end()) {
        return false;
    }
    auto ahead = std::make_shared<DecodedAhead>();
    ahead->bytes = bytes;
    // Queued before the job is submitted, so a decode() on any later turn can claim it.
    waitingAhead().push_back(ahead);
    WorkerThreads::submit([ahead = std::move(ahead), bytes = std::move(bytes)]() mutable -> MainLoop::Task {
        Outcome outcome = decodeOutcome(*bytes);
        // Releasing the worker's hold lets the record expire as soon as the reader lets go of the
        // bytes.
        bytes.reset();
        const std::lock_guard lock(ahead->mutex);
        // A decode() claimed this while it was decoding, so the outcome goes straight back through
        // the returned task.
        if (ahead->done) return handingBack(std::move(ahead->done), std::move(outcome));
        ahead->outcome = std::move(outcome);
        ahead->finished = true;
        // No task: the outcome waits in the record until handOver posts it.
        return nullptr;
    });
    return true;
}

unsigned ImageDecodeWorkers::threadCount() {
    return WorkerThreads::threadCount();
}

}  // namespace platform
