#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/assets/AssetSource.h"
#include "engine/events/EventDispatcher.h"
#include "engine/textures/EmbeddedAsset.h"
#include "engine/textures/TextureOptions.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLRequestHeader.h"
#include "platform/util/Value.h"

namespace platform {
class Bitmap;
class Error;
class Sound;
class SoundChannel;
class XmlDocument;
}  // namespace platform

namespace vovuvuzo {

class AssetLoadRun;
class ConcreteTexture;
class RawAssetLoad;
class Texture;
class TextureAtlas;
class Vovuvuzo;

// Keeps the application's resources and hands them out by name. Raw assets (URL and path texts,
// URL requests, files and whole folders, bundles of embedded assets) are enqueued, each under a
// name taken from its file name and with its own copy of the default texture options; loadQueue
// then loads them (up to numConnections at a time), turns them into textures, sounds, XML
// documents, JSON values and byte buffers, builds texture atlases and bitmap fonts from their XML
// descriptions last, and reports progress from 0 to exactly one final 1.0. Textures made from
// loaded assets load their asset again after the GPU context was lost ("texturesRestored" once
// every restore has ended). Events: "ioError" and "securityError" (data: the URL), "parseError"
// (data: the entry's name), "texturesRestored"; "cancel" (from purgeQueue) stops running loads.
// Processing waits for a lost GPU context to come back; once the engine of the run is disposed,
// the manager raises "cancel" itself and the loads end without a final 1.0.
//
// Every addition, removal and enqueue is logged as "[AssetManager] ..." while verbose is on (the
// default). Held by std::shared_ptr; main thread only.
class AssetManager : public EventDispatcher {
public:
    static constexpr std::string_view HTTP_RESPONSE_STATUS = "httpResponseStatus";
    // Group 1 is an asset's base name, group 2 its extension.
    static constexpr std::string_view NAME_REGEX = R"(([^\?\/\\]+?)(?:\.([\w\-]+))?(?:\?.*)?$)";

    // What a queue entry loads: a URL text, a URL request, an embedded asset type or any other
    // value (which cannot be loaded: its entry is logged and counts as processed).
    using RawAsset = std::variant<std::string, platform::URLRequest, EmbeddedAsset, platform::Value>;
    // What loading produced: nothing (after an error), a sound, an XML document, a decoded picture,
    // bytes or any other value.
    using LoadedAsset =
        std::variant<std::monostate, std::shared_ptr<platform::Sound>, std::shared_ptr<platform::XmlDocument>,
                     std::shared_ptr<platform::Bitmap>, std::shared_ptr<platform::Bytes>, platform::Value>;
    using ProgressCallback = std::function<void(double ratio)>;
    using LoadedCallback = std::function<void(LoadedAsset loaded)>;

    struct QueueEntry {
        std::string name;
        RawAsset asset;
        TextureOptions options;
        // The bytes of a picture file read when it was enqueued, decoding ahead of its load; null
        // for the others.
        std::shared_ptr<const platform::Bytes> readAhead;
    };

    explicit AssetManager(double scaleFactor = 1.0, bool useMipmaps = false);
    ~AssetManager() override;

    // Disposes every texture and atlas and empties every byte buffer; sounds and objects stay.
    // The names stay registered: their textures are released and draw nothing.
    virtual void dispose();

    // A stand-alone texture of that name, else the first atlas region of that name; null if none.
    std::shared_ptr<Texture> getTexture(std::string_view name) const;
    // The textures of getTextureNames, in its order, appended to the result.
    std::vector<std::shared_ptr<Texture>>& getTextures(std::string_view prefix,
                                                       std::vector<std::shared_ptr<Texture>>& result) const;
    std::vector<std::shared_ptr<Texture>> getTextures(std::string_view prefix = {}) const;
    // The names of stand-alone textures and atlas regions that begin with the prefix, appended to
    // the result, which is then sorted as a whole without regard to case. A name both stand-alone
    // and a region (or a region of two atlases) is listed more than once.
    std::vector<std::string>& getTextureNames(std::string_view prefix, std::vector<std::string>& result) const;
    std::vector<std::string> getTextureNames(std::string_view prefix = {}) const;
    std::shared_ptr<TextureAtlas> getTextureAtlas(std::string_view name) const;
    std::shared_ptr<platform::Sound> getSound(std::string_view name) const;
    std::vector<std::string>& getSoundNames(std::string_view prefix, std::vector<std::string>& result) const;
    std::vector<std::string> getSoundNames(std::string_view prefix = {}) const;
    // Plays the sound of that name (start time in ms); null, and nothing plays, when there is none.
    std::shared_ptr<platform::SoundChannel> playSound(
        std::string_view name, double startTime = 0.0, int loops = 0,
        const std::optional<platform::SoundTransform>& transform = std::nullopt) const;
    std::shared_ptr<platform::XmlDocument> getXml(std::string_view name) const;
    std::vector<std::string>& getXmlNames(std::string_view prefix, std::vector<std::string>& result) const;
    std::vector<std::string> getXmlNames(std::string_view prefix = {}) const;
    // The value of that name; null when there is none.
    platform::Value getObject(std::string_view name) const;
    std::vector<std::string>& getObjectNames(std::string_view prefix, std::vector<std::string>& result) const;
    std::vector<std::string> getObjectNames(std::string_view prefix = {}) const;
    std::shared_ptr<platform::Bytes> getByteArray(std::string_view name) const;
    std::vector<std::string>& getByteArrayNames(std::string_view prefix, std::vector<std::string>& result) const;
    std::vector<std::string> getByteArrayNames(std::string_view prefix = {}) const;

    // Each add stores the value under the name, replacing (with a warning) and releasing an earlier
    // value of that name: textures and atlases are disposed, byte buffers emptied. Adding the very
    // object already stored under the name releases nothing.
    void addTexture(const std::string& name, std::shared_ptr<Texture> texture);
    void addTextureAtlas(const std::string& name, std::shared_ptr<TextureAtlas> atlas);
    void addSound(const std::string& name, std::shared_ptr<platform::Sound> sound);
    void addXml(const std::string& name, std::shared_ptr<platform::XmlDocument> xml);
    void addObject(const std::string& name, platform::Value object);
    void addByteArray(const std::string& name, std::shared_ptr<platform::Bytes> bytes);
    // Each remove unregisters the name (nothing when it is absent), releasing the value when asked.
    void removeTexture(const std::string& name, bool dispose = true);
    void removeTextureAtlas(const std::string& name, bool dispose = true);
    void removeSound(const std::string& name);
    void removeXml(const std::string& name, bool dispose = true);
    void removeObject(const std::string& name);
    void removeByteArray(const std::string& name, bool dispose = true);

    // Empties the queue and raises "cancel", which stops every running loadQueue.
    void purgeQueue();
    // Empties the queue, disposes every asset and forgets every name.
    void purge();

    // Appends entries for each source: lists element by element, folders recursively (hidden
    // entries skipped, a missing file or folder logged), bundles member by member. Any other value
    // is logged and ignored. An asset no name can be taken from raises ArgumentError; entries
    // added before it stay queued. A picture file is read and starts decoding on the workers as it
    // is enqueued, so that its load finds it decoded.
    template <class... Sources>
    void enqueue(Sources&&... sources) {
        enqueueSources(AssetSource::List{AssetSource(std::forward<Sources>(sources))...});
    }
    void enqueueSources(const AssetSource::List& sources);
    // Appends one entry under the name (getName of the asset when none is given) with a copy of
    // the options (of the default options when none are given) and returns the name. A file is
    // queued as its decoded URL.
    std::string enqueueWithName(const RawAsset& asset, std::optional<std::string> name = std::nullopt,
                                const TextureOptions* options = nullptr);
    std::string enqueueWithName(const platform::File& file, std::optional<std::string> name = std::nullopt,
                                const TextureOptions* options = nullptr);

    // Loads and processes the whole queue, reporting progress from 0 to 1; returns at once. An
    // empty queue reports 1.0 at once. Raises ArgumentError "Argument 'onProgress' must not be
    // null" without a callback and Error "The Vovuvuzo instance needs to be ready before assets
    // can be loaded." without a current engine holding a GPU context.
    void loadQueue(ProgressCallback onProgress);

    std::size_t numQueuedAssets() const noexcept { return mQueue.size(); }
    bool verbose() const noexcept { return mVerbose; }
    void setVerbose(bool value) noexcept { mVerbose = value; }
    bool isLoading() const noexcept { return mNumLoadingQueues > 0; }
    // The four texture settings act on the default options, which entries copy when enqueued.
    bool useMipMaps() const noexcept { return mDefaultTextureOptions.mipMapping(); }
    void setUseMipMaps(bool value) noexcept { mDefaultTextureOptions.setMipMapping(value); }
    bool textureRepeat() const noexcept { return mDefaultTextureOptions.repeat(); }
    void setTextureRepeat(bool value) noexcept { mDefaultTextureOptions.setRepeat(value); }
    double scaleFactor() const noexcept { return mDefaultTextureOptions.scale(); }
    void setScaleFactor(double value) noexcept { mDefaultTextureOptions.setScale(value); }
    const std::string& textureFormat() const noexcept { return mDefaultTextureOptions.format(); }
    void setTextureFormat(std::string value) { mDefaultTextureOptions.setFormat(std::move(value)); }
    bool checkPolicyFile() const noexcept { return mCheckPolicyFile; }
    void setCheckPolicyFile(bool value) noexcept { mCheckPolicyFile = value; }
    bool keepAtlasXmls() const noexcept { return mKeepAtlasXmls; }
    void setKeepAtlasXmls(bool value) noexcept { mKeepAtlasXmls = value; }
    bool keepFontXmls() const noexcept { return mKeepFontXmls; }
    void setKeepFontXmls(bool value) noexcept { mKeepFontXmls = value; }
    // Values below 1 load one entry at a time.
    int numConnections() const noexcept { return mNumConnections; }
    void setNumConnections(int value) noexcept { mNumConnections = value; }

protected:
    const std::vector<QueueEntry>& queue() const noexcept { return mQueue; }

    // Produces the loaded form of a raw asset and hands it to onComplete on a later turn: an
    // embedded type is instantiated, a URL fetched as bytes (pictures and MP3 sounds decoded, by
    // extension or HTTP content type); nothing after an error. onProgress may be empty.
    virtual void loadRawAsset(const RawAsset& rawAsset, ProgressCallback onProgress, LoadedCallback onComplete);
    // The asset's name: the last path component of its text (a URL text or a request's URL, "%20"
    // read as a space) without extension and query. Raises ArgumentError "Cannot extract names for
    // objects of type '...'" for an asset without text and "Could not extract name from String
    // '...'" when the text holds no name.
    virtual std::string getName(const RawAsset& rawAsset) const;
    // The bytes to classify; a derived manager may, for example, decompress them here.
    virtual std::shared_ptr<platform::Bytes> transformData(std::shared_ptr<platform::Bytes> data,
                                                           const std::string& url);
    // Writes "[AssetManager] " + message to the trace output while verbose is on.
    virtual void log(std::string_view message) const;
    virtual std::optional<std::string> getBasenameFromUrl(std::string_view url) const;
    virtual std::optional<std::string> getExtensionFromUrl(std::string_view url) const;

private:
    friend class AssetLoadRun;
    friend class RawAssetLoad;

    struct Processing;
    using XmlList = std::vector<std::shared_ptr<platform::XmlDocument>>;
    enum class RestoreKind { Bitmap, Atf };

    // The manager as seen from callbacks: null once it is gone.
    class Handle {
    public:
        explicit Handle(AssetManager* manager) : mManager(manager), mLifetime(manager->lifetimeToken()) {}
        AssetManager* get() const noexcept { return mLifetime.expired() ? nullptr : mManager; }

    private:
        AssetManager* mManager;
        std::weak_ptr<const void> mLifetime;
    };

    template <class Map, class Value, class Release>
    void addToRegistry(Map& map, const std::string& name, Value value, std::string_view kind, std::string_view previous,
                       Release release);
    template <class Map>
    static std::vector<std::string>& getDictionaryKeys(const Map& map, std::string_view prefix,
                                                       std::vector<std::string>& result);
    static void sortIgnoringCase(std::vector<std::string>& names);
    static std::string qualifiedClassName(const RawAsset& rawAsset);
    static std::optional<std::string> getHttpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                                    std::string_view name);
    static bool byteArrayStartsWith(const platform::Bytes& bytes, char character) noexcept;
    static TextureReadyCallback prependCallback(TextureReadyCallback oldCallback, std::function<void()> newCallback);

    void enqueueSource(const AssetSource& source);
    void enqueueBundle(const EmbeddedAssetBundle& bundle);
    void enqueueFile(const platform::File& file);
    static void decodeAhead(const platform::File& file, QueueEntry& entry);

    void processRawAsset(std::string name, RawAsset rawAsset, TextureOptions options, std::shared_ptr<XmlList> xmls,
                         ProgressCallback onProgress, std::function<void()> onComplete);
    void process(const std::shared_ptr<Processing>& processing, LoadedAsset loaded);
    bool processValue(const std::shared_ptr<Processing>& processing, LoadedAsset& loaded);
    void processBitmap(Processing& processing, const std::shared_ptr<platform::Bitmap>& bitmap);
    void processBytes(const std::shared_ptr<Processing>& processing, const std::shared_ptr<platform::Bytes>& bytes);
    void processAtf(Processing& processing, const std::shared_ptr<platform::Bytes>& bytes);
    void logTextureFailure(const std::string& name, const platform::Error& error) const;
    void processJson(Processing& processing, platform::Bytes& bytes);
    void processXmlBytes(const std::shared_ptr<Processing>& processing, platform::Bytes& bytes);
    void endProcessing(Processing& processing);
    bool contextIsLost() const;
    // The engine of the last loadQueue was disposed or destroyed.
    bool engineIsGone() const noexcept;
    void makeEngineCurrent() const noexcept;

    void setRestore(ConcreteTexture& root, const RawAsset& rawAsset, RestoreKind kind);
    void restoreTexture(const std::weak_ptr<Texture>& root, const RawAsset& rawAsset, RestoreKind kind);
    void onTextureReloaded(const std::weak_ptr<Texture>& root, RestoreKind kind, LoadedAsset& loaded);

    // Completes a load on the caller's terms: at once on a desktop platform, else once the
    // application is active.
    static void completeLoad(const LoadedCallback& onComplete, LoadedAsset loaded);
    void retireLoad(const RawAssetLoad& load);

    // The engine current when the last loadQueue began.
    Vovuvuzo* mVovuvuzo = nullptr;
    std::weak_ptr<const void> mVovuvuzoLifetime;
    int mNumLostTextures = 0;
    int mNumRestoredTextures = 0;
    int mNumLoadingQueues = 0;
    TextureOptions mDefaultTextureOptions;
    bool mCheckPolicyFile = false;
    bool mKeepAtlasXmls = false;
    bool mKeepFontXmls = false;
    int mNumConnections = 3;
    bool mVerbose = true;
    std::vector<QueueEntry> mQueue;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> mTextures;
    std::map<std::string, std::shared_ptr<TextureAtlas>, std::less<>> mAtlases;
    std::map<std::string, std::shared_ptr<platform::Sound>, std::less<>> mSounds;
    std::map<std::string, std::shared_ptr<platform::XmlDocument>, std::less<>> mXmls;
    std::map<std::string, platform::Value, std::less<>> mObjects;
    std::map<std::string, std::shared_ptr<platform::Bytes>, std::less<>> mByteArrays;
    // URL loads under way; they end with the manager.
    std::vector<std::shared_ptr<RawAssetLoad>> mActiveLoads;
};

}  // namespace vovuvuzo
