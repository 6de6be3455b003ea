#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/media/LoaderContext.h"
#include "platform/media/LoaderInfo.h"

namespace platform {

class Bitmap;
class BitmapData;

// Decodes pictures from bytes, as the runtime's Loader does with loadBytes: PNG, JPEG and GIF
// (ImageDecoder). The outcome is announced on contentLoaderInfo() on a later turn of the main
// loop, never inside loadBytes: "complete" with the picture as content(), a Bitmap without
// smoothing, or "ioError" with Error #2124 for bytes that are no such picture. A new load or
// unload() drops a result not yet announced; nothing is announced once the loader is gone.
// By default the picture is decoded inside loadBytes and announced on the next turn; with the
// context's decoding policy ON_LOAD it is decoded on a background thread (ImageDecodeWorkers) and
// announced on the first turn after it is ready.
class Loader {
public:
    Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
    ~Loader();

    void loadBytes(std::span<const std::uint8_t> bytes, const LoaderContext& context = LoaderContext());
    // Forgets the content and any pending result.
    void unload() noexcept;

    const std::shared_ptr<Bitmap>& content() const noexcept { return mInfo->content(); }
    LoaderInfo& contentLoaderInfo() const noexcept { return *mInfo; }

private:
    // Hands a load's outcome to the loader info, unless the load was replaced or the info is gone.
    static void announce(const std::weak_ptr<LoaderInfo>& weakInfo, unsigned loadNumber,
                         std::shared_ptr<BitmapData> picture, std::string failure);

    std::shared_ptr<LoaderInfo> mInfo;
};

}  // namespace platform
