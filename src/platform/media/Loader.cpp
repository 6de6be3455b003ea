#include "platform/media/Loader.h"

#include <string>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"
#include "platform/util/ErrorEvent.h"

namespace platform {

Loader::Loader() : mInfo(std::make_shared<LoaderInfo>()) {}

Loader::~Loader() = default;

void Loader::loadBytes(std::span<const std::uint8_t> bytes) {
    unload();
    std::shared_ptr<BitmapData> picture;
    std::string failure;
    try {
        picture = ImageDecoder::decode(bytes);
    } catch (const Error& error) {
        failure = error.what();
    }
    MainLoop::post([weakInfo = std::weak_ptr<LoaderInfo>(mInfo), loadNumber = mInfo->mLoadNumber,
                    picture = std::move(picture), failure = std::move(failure)]() mutable {
        const std::shared_ptr<LoaderInfo> info = weakInfo.lock();
        if (!info || info->mLoadNumber != loadNumber) return;
        if (picture) {
            info->mContent = std::make_shared<Bitmap>(std::move(picture));
            NativeEvent complete(LoaderInfo::COMPLETE);
            info->dispatchEvent(complete);
        } else {
            ErrorEvent ioError(LoaderInfo::IO_ERROR, std::move(failure), ImageDecoder::UNKNOWN_TYPE_ID);
            info->dispatchEvent(ioError);
        }
    });
}

void Loader::unload() noexcept {
    ++mInfo->mLoadNumber;
    mInfo->mContent.reset();
}

}  // namespace platform
