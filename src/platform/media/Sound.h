#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/media/PcmAudio.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URLRequest.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

class URLLoader;

// A sound decoded in full into memory, played any number of times at once on channels of the
// shared AudioMixer (heard once an audio output pulls from it).
//
// A sound made from a URLRequest loads the file or address through a URLLoader and decodes it as
// MP3 on a worker thread (WorkerThreads), then raises "complete" on a later turn of the main loop;
// when the bytes cannot be loaded or hold no audio it raises "ioError" ("securityError" for a URL
// the platform does not serve) and stays failed. An error event nobody listens to is traced with
// the URL, as the runtime reports an unhandled error event.
class Sound : public NativeEventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr int STREAM_ERROR_ID = 2032;

    Sound();
    explicit Sound(const URLRequest& request);
    ~Sound() override;

    // Decodes the first `bytesLength` bytes (all when fewer) as MP3, replacing what the sound held.
    // Bytes that hold no audio leave the sound empty: length 0, and its channels end at once.
    void loadCompressedDataFromByteArray(std::span<const std::uint8_t> bytes, std::uint32_t bytesLength);

    // Duration in ms; 0 while loading.
    double length() const noexcept { return mAudio->milliseconds(); }
    // The URL the sound was made from; empty for a sound made from bytes.
    const std::string& url() const noexcept { return mUrl; }

    // Plays from `startTime` ms (negative or not a number: 0), `loops` times (0 and 1 both play
    // once), each time from `startTime`. A start at or past the end ends the channel at once. A
    // sound still loading gives a channel that starts as soon as the sound is decoded (and never,
    // should the load fail). Null when the sound failed to load, or the mixer has no voice free.
    std::shared_ptr<SoundChannel> play(double startTime = 0.0, int loops = 0,
                                       const std::optional<SoundTransform>& transform = std::nullopt) const;

    const std::shared_ptr<const PcmAudio>& audio() const noexcept { return mAudio; }

private:
    enum class State { Ready, Loading, Failed };

    void onLoaded();
    void onLoadFailed(NativeEvent& event);
    void decode(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    void decoded(std::shared_ptr<const PcmAudio> audio);
    void fail(const std::string& type, const std::string& text, int errorID);

    std::shared_ptr<const PcmAudio> mAudio = std::make_shared<const PcmAudio>();
    std::string mUrl;
    State mState = State::Ready;
    std::unique_ptr<URLLoader> mLoader;
    // Channels played while loading, kept until the sound is decoded.
    mutable std::vector<std::shared_ptr<SoundChannel>> mWaiting;
};

}  // namespace platform
