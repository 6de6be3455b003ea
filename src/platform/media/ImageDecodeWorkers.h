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
// pictures finish.
//
// A picture can be decoded ahead, as soon as its file is read and before anybody asks for it
// (decodeAhead): a decode() of the same bytes then takes that result, finished or under way,
// instead of starting over. It is still handed back on the turn after decode() at the earliest,
// and, on a manual clock that waits for the workers each turn, on exactly that turn, as a decode
// that started there would be. The threads start with the first decode and end with the process.
class ImageDecodeWorkers {
public:
    // The picture, or null and the decoder's error text.
    using Done = std::function<void(std::shared_ptr<BitmapData> picture, std::string failure)>;

    // At most this many pictures decoded ahead wait to be asked for; beyond, none is started.
    static constexpr std::size_t MAX_DECODED_AHEAD = 8;

    ImageDecodeWorkers() = delete;

    // Main thread only.
    static void decode(std::vector<std::uint8_t> bytes, Done done);
    // Whether fewer than MAX_DECODED_AHEAD pictures decoded ahead wait. Main thread only.
    static bool hasRoomAhead();
    // Starts decoding `bytes` (a picture file just read, which nobody changes any more) and says
    // so, unless there is no room, the same bytes are decoded ahead already or they are no picture
    // (ImageDecoder::detect). The caller keeps the bytes until the decode() that is to take the
    // result; once nobody holds them, the result is dropped. Main thread only.
    static bool decodeAhead(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    static unsigned threadCount();
};

}  // namespace platform
