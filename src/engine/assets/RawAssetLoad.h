#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/assets/AssetManager.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"
#include "platform/util/LifetimeTracked.h"

namespace platform {
class Loader;
class NativeEvent;
}  // namespace platform

namespace vovuvuzo {

// One URL load of the asset manager: fetches the bytes, then decides their kind by the URL's
// extension, or else by an "audio/..." or "image/..." HTTP content type: MP3 bytes become a
// sound, PNG, JPEG and GIF bytes a decoded picture, anything else stays bytes. A failed load
// logs its error, raises "ioError" or "securityError" (data: the URL) on the manager and
// completes with nothing; MP3 bytes that decode to no audio at all fail with "ioError" too. The
// manager keeps the load while it runs.
class RawAssetLoad : public platform::LifetimeTracked {
public:
    RawAssetLoad(AssetManager& manager, platform::URLRequest request, AssetManager::ProgressCallback onProgress,
                 AssetManager::LoadedCallback onComplete);
    ~RawAssetLoad();
    RawAssetLoad(const RawAssetLoad&) = delete;
    RawAssetLoad& operator=(const RawAssetLoad&) = delete;

    void start();

    // Whether a file of that extension (any case) is loaded as a picture.
    static bool isPictureExtension(const std::string& extension);

private:
    void onIoError(platform::NativeEvent& event);
    // Logs the error text, raises "ioError" with the URL and completes with nothing.
    void failWithIoError(const std::string& text);
    void onSecurityError(platform::NativeEvent& event);
    void onHttpResponseStatus(platform::NativeEvent& event);
    void onLoadProgress(platform::NativeEvent& event);
    void onUrlLoaderComplete();
    void onLoaderComplete();
    void decodePicture(const platform::Bytes& bytes);
    void complete(AssetManager::LoadedAsset loaded);
    void stopListening();

    AssetManager::Handle mManager;
    AssetManager::ProgressCallback mOnProgress;
    AssetManager::LoadedCallback mOnComplete;
    platform::URLRequest mUrlRequest;
    std::string mUrl;
    std::optional<std::string> mExtension;
    platform::URLLoader mUrlLoader;
    std::unique_ptr<platform::Loader> mLoader;
    bool mCompleted = false;
};

}  // namespace vovuvuzo
