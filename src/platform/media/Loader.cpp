/*
 * Turns bytes into a picture, either inside loadBytes or on the decode workers, and always hands
 * the outcome to a task that runs later on the main loop. Each load captures a weak pointer to the
 * LoaderInfo and the load number current when it starts. announce drops the outcome when that
 * number no longer matches or the info is gone.
 */
#include "platform/media/Loader.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/media/ImageDecodeWorkers.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"
#include "platform/util/ErrorEvent.h"

namespace platform {

Loader::Loader() : mInfo(std::make_shared<LoaderInfo>()) {}

Loader::~Loader() = default;

void Loader::announce(const std::weak_ptr<LoaderInfo>& weakInfo, unsigned loadNumber,
                      std::shared_ptr<BitmapData> picture, std::string failure) {
    const std::shared_ptr<LoaderInfo> info = weakInfo.lock();
    // A failed lock means the loader and its info were destroyed. A number mismatch means unload
    // or a newer load ran after this load started.
    if (!info || info->mLoadNumber != loadNumber) return;
    if (picture) {
        info->mContent = std::make_shared<Bitmap>(std::move(picture));
        NativeEvent complete(LoaderInfo::COMPLETE);
        info->dispatchEvent(complete);
    } else {
        ErrorEvent ioError(LoaderInfo::IO_ERROR, std::move(failure), ImageDecoder::UNKNOWN_TYPE_ID);
        info->dispatchEvent(ioError);
    }
}

void Loader::loadBytes(std::span<const std::uint8_t> bytes, const LoaderContext& context) {
    // Bumping the number first makes the number read next belong to this load alone.
    unload();
    std::weak_ptr<LoaderInfo> weakInfo(mInfo);
    const unsigned loadNumber = mInfo->mLoadNumber;
    if (context.imageDecodingPolicy == ImageDecodingPolicy::ON_LOAD) {
        // The bytes are copied, since the caller's buffer need not live until a worker reaches
        // them.
        ImageDecodeWorkers::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                   [weakInfo = std::move(weakInfo), loadNumber](std::shared_ptr<BitmapData> picture,
                                                                                std::string failure) {
                                       announce(weakInfo, loadNumber, std::move(picture), std::move(failure));
                                   });
        return;
    }
    std::shared_ptr<BitmapData> picture;
    std::string failure;
    // Only Error becomes an ioError; any other exception leaves loadBytes.
    try {
        picture = ImageDecoder::decode(bytes);
    } catch (const Error& error) {
        failure = error.what();
    }
    MainLoop::post([weakInfo = std::move(weakInfo), loadNumber, picture = std::move(picture),
                    failure = std::move(failure)]() mutable {
        announce(weakInfo, loadNumber, std::move(picture), std::move(failure));
    });
}

void Loader::unload() noexcept {
    // Every result still pending now carries an older number, so announce drops it.
    ++mInfo->mLoadNumber;
    mInfo->mContent.reset();
}

}  // namespace platform
