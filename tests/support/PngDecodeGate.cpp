/*
 * Puts a spng_decode_image in front of libspng's that counts every call and, while the gate is
 * closed, blocks the calling thread until the gate opens. One mutex guards the closed flag and the
 * held count. One condition variable wakes the held decoders when the gate opens and wakes
 * waitUntilHeld as the count rises. Each call then goes on to the next definition of the symbol,
 * found once through dlsym.
 */
#include "support/PngDecodeGate.h"

#include <dlfcn.h>
#include <spng.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

using DecodeImage = int (*)(spng_ctx*, void*, std::size_t, int, int);

// The counter rises before the gate, so held decodes are counted too.
std::atomic<std::size_t> gDecodesStarted{0};

struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    std::size_t held = 0;
};

Gate& sharedGate() {
    static Gate shared;
    return shared;
}

void passGate() {
    Gate& shared = sharedGate();
    std::unique_lock lock(shared.mutex);
    // While the gate is open, a decode passes straight through without being counted as held.
    if (!shared.closed) return;
    ++shared.held;
    // This wakes waitUntilHeld before the decoding thread sleeps.
    shared.changed.notify_all();
    shared.changed.wait(lock, [&shared] { return !shared.closed; });
    --shared.held;
}

DecodeImage libraryDecodeImage() {
    // RTLD_NEXT finds the definition after this one in lookup order; without it no decode could
    // run, so the process aborts.
    static const auto library = reinterpret_cast<DecodeImage>(dlsym(RTLD_NEXT, "spng_decode_image"));
    if (!library) std::abort();
    return library;
}

}  // namespace

namespace testsupport {

std::size_t PngDecodeGate::decodesStarted() noexcept {
    return gDecodesStarted.load();
}

PngDecodeGate::PngDecodeGate() {
    const std::lock_guard lock(sharedGate().mutex);
    sharedGate().closed = true;
}

PngDecodeGate::~PngDecodeGate() {
    open();
}

bool PngDecodeGate::waitUntilHeld(std::size_t count) const {
    Gate& shared = sharedGate();
    std::unique_lock lock(shared.mutex);
    // Returns false if the count is not reached within 10 seconds.
    return shared.changed.wait_for(lock, std::chrono::seconds(10), [&] { return shared.held >= count; });
}

void PngDecodeGate::open() {
    {
        const std::lock_guard lock(sharedGate().mutex);
        sharedGate().closed = false;
    }
    // Both held decoders and waiters are notified once the lock is released.
    sharedGate().changed.notify_all();
}

}  // namespace testsupport

// Every PNG decode of the program comes here first.
extern "C" int spng_decode_image(spng_ctx* context, void* out, std::size_t length, int format, int flags) {
    gDecodesStarted.fetch_add(1);
    passGate();
    return libraryDecodeImage()(context, out, length, format, flags);
}
