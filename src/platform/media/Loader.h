#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/LoaderInfo.h"

namespace platform {

class Bitmap;

// Decodes pictures from bytes, as the runtime's Loader does with loadBytes: PNG, JPEG and GIF
// (ImageDecoder). The outcome is announced on contentLoaderInfo() on a later turn of the main
// loop, never inside loadBytes: "complete" with the picture as content(), a Bitmap without
// smoothing, or "ioError" with Error #2124 for bytes that are no such picture. A new load or
// unload() drops a result not yet announced; nothing is announced once the loader is gone.
class Loader {
public:
    Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
    ~Loader();

    void loadBytes(std::span<const std::uint8_t> bytes);
    // Forgets the content and any pending result.
    void unload() noexcept;

    const std::shared_ptr<Bitmap>& content() const noexcept { return mInfo->content(); }
    LoaderInfo& contentLoaderInfo() const noexcept { return *mInfo; }

private:
    std::shared_ptr<LoaderInfo> mInfo;
};

}  // namespace platform
