/*
 * Loads a sound's bytes through a URLLoader, decodes them as MP3 on a worker thread, and finishes
 * back on the main loop in decoded(), which either makes the sound Ready or hands over to fail().
 * mState only moves from Loading to Ready or Failed, and play() reads it to choose between no
 * channel, a waiting channel and a started one. Channels played while loading are queued in
 * mWaiting and then either all begun or all stopped, each once, since both paths empty the queue
 * with std::exchange.
 */
#include "platform/media/Sound.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/app/UncaughtErrors.h"
#include "platform/app/WorkerThreads.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/SecurityErrorEvent.h"
#include "platform/net/URLLoader.h"

namespace platform {

// Both error events go to the same handler, and all three listeners are in place before load()
// runs, so no outcome of the load goes unheard.
Sound::Sound(const URLRequest& request)
    : mUrl(request.url()), mState(State::Loading), mLoader(std::make_unique<URLLoader>()) {
    mLoader->addEventListener(URLLoader::COMPLETE, NativeListener::member(this, &Sound::onLoaded));
    mLoader->addEventListener(IOErrorEvent::IO_ERROR, NativeListener::member(this, &Sound::onLoadFailed));
    mLoader->addEventListener(SecurityErrorEvent::SECURITY_ERROR, NativeListener::member(this, &Sound::onLoadFailed));
    mLoader->load(request);
}

Sound::Sound() = default;

Sound::~Sound() = default;

void Sound::loadCompressedDataFromByteArray(std::span<const std::uint8_t> bytes, std::uint32_t bytesLength) {
    // The length is capped by the span: bytesLength 100 over a 40-byte span decodes 40 bytes, and
    // 10 decodes the first 10. mState is left as it is.
    const std::span<const std::uint8_t> data = bytes.first(std::min<std::size_t>(bytesLength, bytes.size()));
    mAudio = std::make_shared<const PcmAudio>(Mp3Decoder::decode(data));
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const std::optional<SoundTransform>& transform) const {
    // Without a transform the channel plays at volume 1, centred.
    const SoundTransform applied = transform.value_or(SoundTransform());
    switch (mState) {
        case State::Failed:
            return nullptr;
        case State::Loading:
            // The channel is kept in mWaiting (mutable, so a const play() can queue it) and also
            // returned to the caller, so it starts or stops later with the load.
            return mWaiting.emplace_back(SoundChannel::waiting(startTime, loops, applied));
        case State::Ready:
            break;
    }
    // Ready: start() gives null when the mixer has no voice free.
    return SoundChannel::start(mAudio, startTime, loops, applied);
}

void Sound::onLoaded() {
    std::shared_ptr<std::vector<std::uint8_t>> bytes = mLoader->data();
    // The bytes are taken out of the loader before being handed on, so the decode task holds them.
    mLoader->setData(nullptr);
    decode(std::move(bytes));
}

void Sound::onLoadFailed(NativeEvent& event) {
    // The cast holds because this handler is only registered for the IO and security error events,
    // which the loader raises as ErrorEvent.
    const auto& error = static_cast<const ErrorEvent&>(event);
    fail(error.type(), error.text(), error.errorID());
}

void Sound::decode(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    WorkerThreads::submit([this, alive = lifetimeToken(), bytes = std::move(bytes)]() mutable -> MainLoop::Task {
        std::shared_ptr<const PcmAudio> audio;
        try {
            // Null bytes and a decoder exception both leave audio null, which decoded() turns into
            // a stream error.
            if (bytes) audio = std::make_shared<const PcmAudio>(Mp3Decoder::decode(*bytes));
        } catch (const std::exception&) {
            audio = nullptr;
        }
        // The compressed bytes are released on the worker, before the reply task is sent to the
        // main loop.
        bytes.reset();
        return [this, alive = std::move(alive), audio = std::move(audio)]() mutable {
            // decoded() runs only while alive has not expired.
            if (!alive.expired()) decoded(std::move(audio));
        };
    });
}

void Sound::decoded(std::shared_ptr<const PcmAudio> audio) {
    // Audio with no samples fails as a missing one would: for URL "a.mp3" the text is "Error
    // #2032: Stream Error. URL: a.mp3".
    if (!audio || audio->samples.empty()) {
        fail(IOErrorEvent::IO_ERROR, "Error #2032: Stream Error. URL: " + mUrl, STREAM_ERROR_ID);
        return;
    }
    mAudio = std::move(audio);
    mState = State::Ready;
    // mWaiting is emptied before the loop, so the loop runs over its own copy and each queued
    // channel is begun once, with the now-ready audio.
    for (const std::shared_ptr<SoundChannel>& channel : std::exchange(mWaiting, {})) channel->begin(mAudio);
    NativeEvent complete(COMPLETE);
    UncaughtErrors::run([&] { dispatchEvent(complete); });
}

void Sound::fail(const std::string& type, const std::string& text, int errorID) {
    mState = State::Failed;
    // Queued channels never start; stop() ends a waiting channel silently.
    for (const std::shared_ptr<SoundChannel>& channel : std::exchange(mWaiting, {})) channel->stop();
    // With no listener, "ioError" with text "x" traces "Error #2044: Unhandled ioError:. text=x"
    // and dispatches nothing.
    if (!hasEventListener(type)) {
        trace("Error #2044: Unhandled " + type + ":. text=" + text);
        return;
    }
    // A security failure keeps its own event class, so listeners can tell it from an IO error.
    if (type == SecurityErrorEvent::SECURITY_ERROR) {
        SecurityErrorEvent event(type, text, errorID);
        UncaughtErrors::run([&] { dispatchEvent(event); });
        return;
    }
    IOErrorEvent event(type, text, errorID);
    UncaughtErrors::run([&] { dispatchEvent(event); });
}

}  // namespace platform
