/*
 * Fetches one URL request as bytes for the asset manager and turns them into their loaded form.
 * MP3 or MPEG data becomes a sound, JPG, PNG and GIF data is decoded into a picture by a second
 * loader, and other bytes are passed on unchanged. The type comes from the URL's extension or,
 * when the URL has none, from an audio or image Content-Type header. start registers the listeners
 * and begins the fetch. Every outcome, error or success, ends in complete, which runs once,
 * removes the listeners, retires the load from the manager and hands the result to completeLoad.
 * The manager is reached through a handle and may be gone, in which case errors are not reported.
 */
#include "engine/assets/RawAssetLoad.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/events/Event.h"
#include "platform/display/Bitmap.h"
#include "platform/media/ImageDecodingPolicy.h"
#include "platform/media/Loader.h"
#include "platform/media/LoaderContext.h"
#include "platform/media/LoaderInfo.h"
#include "platform/media/Sound.h"
#include "platform/net/HTTPStatusEvent.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/ProgressEvent.h"
#include "platform/net/SecurityErrorEvent.h"
#include "platform/net/URLLoaderDataFormat.h"
#include "platform/util/ErrorEvent.h"
#include "platform/util/RegExp.h"

namespace vovuvuzo {

namespace {

using NativeListener = platform::NativeEventDispatcher::NativeListener;

// Lowers each byte; the cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The platform's error text for content that cannot be decoded.
constexpr const char* UNKNOWN_TYPE_TEXT = "Error #2124: Loaded file is an unknown type.";

}  // namespace

// Case is ignored, so "PNG" and "Jpeg" both count as pictures.
bool RawAssetLoad::isPictureExtension(const std::string& extension) {
    const std::string lower = lowerCase(extension);
    return lower == "jpg" || lower == "jpeg" || lower == "png" || lower == "gif";
}

RawAssetLoad::RawAssetLoad(AssetManager& manager, platform::URLRequest request,
                           AssetManager::ProgressCallback onProgress, AssetManager::LoadedCallback onComplete)
    : mManager(&manager),
      mOnProgress(std::move(onProgress)),
      mOnComplete(std::move(onComplete)),
      mUrlRequest(std::move(request)),
      mUrl(mUrlRequest.url()),
      mExtension(manager.getExtensionFromUrl(mUrl)) {
    // Binary format makes data() yield raw bytes whatever the content is, so sounds and pictures
    // can be decoded from them later.
    mUrlLoader.setDataFormat(platform::URLLoaderDataFormat::BINARY);
}

RawAssetLoad::~RawAssetLoad() = default;

// All listeners are in place before load is called, so every event of the fetch reaches this load.
void RawAssetLoad::start() {
    mUrlLoader.addEventListener(platform::IOErrorEvent::IO_ERROR,
                                NativeListener::member(this, &RawAssetLoad::onIoError));
    mUrlLoader.addEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                                NativeListener::member(this, &RawAssetLoad::onSecurityError));
    mUrlLoader.addEventListener(platform::HTTPStatusEvent::HTTP_RESPONSE_STATUS,
                                NativeListener::member(this, &RawAssetLoad::onHttpResponseStatus));
    mUrlLoader.addEventListener(platform::ProgressEvent::PROGRESS,
                                NativeListener::member(this, &RawAssetLoad::onLoadProgress));
    mUrlLoader.addEventListener(platform::URLLoader::COMPLETE,
                                NativeListener::member(this, &RawAssetLoad::onUrlLoaderComplete));
    mUrlLoader.load(mUrlRequest);
}

void RawAssetLoad::onIoError(platform::NativeEvent& event) {
    failWithIoError(static_cast<platform::ErrorEvent&>(event).text());
}

// Used both for loader IO errors and for undecodable sound data: the manager logs the text and
// raises "ioError" with the URL, then the load completes with nothing.
void RawAssetLoad::failWithIoError(const std::string& text) {
    if (AssetManager* manager = mManager.get()) {
        manager->log("IO error: " + text);
        manager->dispatchEventWith(Event::IO_ERROR, false, mUrl);
    }
    complete(std::monostate{});
}

void RawAssetLoad::onSecurityError(platform::NativeEvent& event) {
    if (AssetManager* manager = mManager.get()) {
        manager->log("security error: " + static_cast<platform::ErrorEvent&>(event).text());
        manager->dispatchEventWith(Event::SECURITY_ERROR, false, mUrl);
    }
    complete(std::monostate{});
}

void RawAssetLoad::onHttpResponseStatus(platform::NativeEvent& event) {
    // An extension taken from the URL takes precedence; the header is consulted only when the URL
    // had none.
    if (mExtension) return;
    const auto& status = static_cast<platform::HTTPStatusEvent&>(event);
    const std::optional<std::string> contentType =
        AssetManager::getHttpHeader(status.responseHeaders(), "Content-Type");
    static platform::RegExp mediaType(R"((audio|image)\/)");
    // The text after the last slash becomes the extension: "image/png" gives "png" and
    // "audio/mpeg" gives "mpeg", while a type such as "text/html" leaves the extension unset.
    if (contentType && mediaType.test(*contentType)) mExtension = contentType->substr(contentType->rfind('/') + 1);
}

void RawAssetLoad::onLoadProgress(platform::NativeEvent& event) {
    const auto& progress = static_cast<platform::ProgressEvent&>(event);
    // Skipped when there is no callback or the total size is unknown (zero), so no division by
    // zero occurs.
    if (mOnProgress && progress.bytesTotal() > 0) mOnProgress(progress.bytesLoaded() / progress.bytesTotal());
}

void RawAssetLoad::onUrlLoaderComplete() {
    AssetManager* manager = mManager.get();
    // With the manager gone, transformData cannot run, so the load ends with nothing; a transform
    // that returns null ends it the same way.
    std::shared_ptr<platform::Bytes> bytes = manager ? manager->transformData(mUrlLoader.data(), mUrl) : nullptr;
    if (!bytes) {
        complete(std::monostate{});
        return;
    }
    // With no known extension the text is empty, so the bytes fall through to the raw-bytes
    // branch.
    const std::string extension = mExtension ? lowerCase(*mExtension) : std::string();
    if (extension == "mpeg" || extension == "mp3") {
        auto sound = std::make_shared<platform::Sound>();
        sound->loadCompressedDataFromByteArray(*bytes, static_cast<std::uint32_t>(bytes->size()));
        // The bytes are emptied and their memory released once they have been handed to the sound.
        bytes->clear();
        bytes->shrink_to_fit();
        // Bytes without a single audio frame make no sound: they fail like an undecodable picture.
        if (sound->length() == 0.0) {
            failWithIoError(UNKNOWN_TYPE_TEXT);
        } else {
            complete(std::move(sound));
        }
    } else if (isPictureExtension(extension)) {
        // Decoding runs asynchronously; the result arrives through onLoaderComplete or onIoError.
        decodePicture(*bytes);
    } else {
        complete(std::move(bytes));
    }
}

void RawAssetLoad::decodePicture(const platform::Bytes& bytes) {
    platform::LoaderContext context;
    if (const AssetManager* manager = mManager.get()) context.checkPolicyFile = manager->mCheckPolicyFile;
    // Asks the loader to decode the picture during the load instead of on its first use.
    context.imageDecodingPolicy = platform::ImageDecodingPolicy::ON_LOAD;
    mLoader = std::make_unique<platform::Loader>();
    platform::LoaderInfo& info = mLoader->contentLoaderInfo();
    // Decode errors go through the same onIoError as fetch errors and raise "ioError" with the
    // URL.
    info.addEventListener(platform::LoaderInfo::IO_ERROR, NativeListener::member(this, &RawAssetLoad::onIoError));
    info.addEventListener(platform::LoaderInfo::COMPLETE,
                          NativeListener::member(this, &RawAssetLoad::onLoaderComplete));
    mLoader->loadBytes(bytes, context);
}

void RawAssetLoad::onLoaderComplete() {
    // Releases the URL loader's reference to the fetched bytes now that the picture exists.
    mUrlLoader.setData(nullptr);
    complete(mLoader->content());
}

void RawAssetLoad::complete(AssetManager::LoadedAsset loaded) {
    // An error and a completion, or two errors, may both arrive; only the first result counts.
    if (mCompleted) return;
    mCompleted = true;
    stopListening();
    // The callback is moved into a local first because retireLoad may drop the manager's
    // shared_ptr to this load and destroy it; after that call only locals are used.
    AssetManager::LoadedCallback onComplete = std::move(mOnComplete);
    if (AssetManager* manager = mManager.get()) manager->retireLoad(*this);
    AssetManager::completeLoad(onComplete, std::move(loaded));
}

void RawAssetLoad::stopListening() {
    mUrlLoader.removeEventListener(platform::IOErrorEvent::IO_ERROR,
                                   NativeListener::member(this, &RawAssetLoad::onIoError));
    mUrlLoader.removeEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                                   NativeListener::member(this, &RawAssetLoad::onSecurityError));
    mUrlLoader.removeEventListener(platform::HTTPStatusEvent::HTTP_RESPONSE_STATUS,
                                   NativeListener::member(this, &RawAssetLoad::onHttpResponseStatus));
    mUrlLoader.removeEventListener(platform::ProgressEvent::PROGRESS,
                                   NativeListener::member(this, &RawAssetLoad::onLoadProgress));
    mUrlLoader.removeEventListener(platform::URLLoader::COMPLETE,
                                   NativeListener::member(this, &RawAssetLoad::onUrlLoaderComplete));
    // The picture loader exists only after decodePicture, so until then only the URL loader's
    // listeners need removing.
    if (!mLoader) return;
    platform::LoaderInfo& info = mLoader->contentLoaderInfo();
    info.removeEventListener(platform::LoaderInfo::IO_ERROR, NativeListener::member(this, &RawAssetLoad::onIoError));
    info.removeEventListener(platform::LoaderInfo::COMPLETE,
                             NativeListener::member(this, &RawAssetLoad::onLoaderComplete));
}

}  // namespace vovuvuzo
