/*
 * Keeps named registries of textures, atlases, sounds, XML trees, objects and byte arrays, and
 * fills a queue of entries from files, URLs, bundles and values. loadQueue hands a copy of that
 * queue to an AssetLoadRun, which calls processRawAsset for each entry. loadRawAsset fetches the
 * raw value, and process turns it, by kind, into a registry entry or a collected atlas or font
 * description before calling the entry's completion. The CANCEL event ends every run and every
 * processing at once, and the stored engine pointer with its lifetime token decides whether GPU
 * work may go on. Textures made here get a restore callback that reloads their asset after a lost
 * context.
 */
#include "engine/assets/AssetManager.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "engine/assets/AssetLoadRun.h"
#include "engine/assets/RawAssetLoad.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/events/Event.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "engine/utils/SystemUtil.h"
#include "platform/app/MainLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/gpu/Context3D.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecodeWorkers.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URIEncoding.h"
#include "platform/util/Error.h"
#include "platform/util/Json.h"
#include "platform/util/RegExp.h"
#include "platform/util/XmlDocument.h"

namespace vovuvuzo {

// What one processRawAsset call works with: the entry, the run's description list, the run's
// callbacks and whether a "cancel" has ended it.
struct AssetManager::Processing {
    std::string name;
    RawAsset rawAsset;
    TextureOptions options;
    // The run's shared description list: atlas and font trees are pushed here instead of being
    // registered.
    std::shared_ptr<XmlList> xmls;
    ProgressCallback onProgress;
    std::function<void()> onComplete;
    // Set by the CANCEL listener. Once it is true, progress is no longer passed on and process
    // skips the value.
    bool canceled = false;
    // Kept so that endProcessing can remove exactly this listener.
    EventListener cancelListener;
};

namespace {

// Embedded and unsupported assets complete after this delay, so completion never arrives inside
// loadRawAsset's own call.
constexpr double STEP_DELAY_MS = 1.0;

// Lets std::visit take one lambda per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Gives class names for log lines and error texts; the Object and Reference kinds both report
// "Object".
std::string valueClassName(const platform::Value& value) {
    switch (value.kind()) {
        case platform::Value::Kind::Undefined:
            return "void";
        case platform::Value::Kind::Null:
            return "null";
        case platform::Value::Kind::Boolean:
            return "Boolean";
        case platform::Value::Kind::Int:
            return "int";
        case platform::Value::Kind::Number:
            return "Number";
        case platform::Value::Kind::String:
            return "String";
        case platform::Value::Kind::Array:
            return "Array";
        case platform::Value::Kind::Bytes:
            return "flash.utils::ByteArray";
        case platform::Value::Kind::Object:
        case platform::Value::Kind::Reference:
            break;
    }
    return "Object";
}

// Clears the buffer and asks to give back its capacity, so every holder of the same shared buffer
// sees it empty.
void releaseBytes(platform::Bytes& bytes) noexcept {
    bytes.clear();
    bytes.shrink_to_fit();
}

std::string_view localName(const platform::XmlDocument& xml) {
    const std::string_view name = xml.root().name();
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// An embedded asset's instance as a loaded value: a picture, bytes, or a value of another kind.
AssetManager::LoadedAsset loadedInstance(EmbeddedAsset::Instance instance) {
    return std::visit(
        Overloaded{
            [](std::shared_ptr<platform::Bitmap> bitmap) { return AssetManager::LoadedAsset(std::move(bitmap)); },
            [](std::shared_ptr<platform::Bytes> bytes) { return AssetManager::LoadedAsset(std::move(bytes)); },
            [](EmbeddedAsset::OtherInstance other) {
                return AssetManager::LoadedAsset(
                    platform::Value::reference(std::make_shared<EmbeddedAsset::OtherInstance>(std::move(other))));
            },
        },
        std::move(instance));
}

// Compiled once, on first use, and shared by getBasenameFromUrl and getExtensionFromUrl.
platform::RegExp& nameRegex() {
    static platform::RegExp regex(AssetManager::NAME_REGEX);
    return regex;
}

// A missing name is ignored. The value is released only when dispose is true, and the entry is
// erased either way.
template <class Map, class Release>
void removeFrom(Map& map, const std::string& name, bool dispose, Release release) {
    const auto existing = map.find(name);
    if (existing == map.end()) return;
    if (dispose) release(existing->second);
    map.erase(existing);
}

void disposeTexture(const std::shared_ptr<Texture>& texture) {
    if (texture) texture->dispose();
}

void disposeAtlas(const std::shared_ptr<TextureAtlas>& atlas) {
    if (atlas) atlas->dispose();
}

void clearBytes(const std::shared_ptr<platform::Bytes>& bytes) {
    if (bytes) releaseBytes(*bytes);
}

// XML trees are freed with their last owner; there is nothing to release early.
void releaseXml(const std::shared_ptr<platform::XmlDocument>&) noexcept {}

// Used for sounds and objects, which have nothing to release here.
void releaseNothing(const auto&) noexcept {}

}  // namespace

// Logs the kind's add line and, when the name is taken by another value, the warning and the
// release of that value; then stores the value.
template <class Map, class Value, class Release>
void AssetManager::addToRegistry(Map& map, const std::string& name, Value value, std::string_view kind,
                                 std::string_view previous, Release release) {
    log("Adding " + std::string(kind) + " '" + name + "'");
    const auto existing = map.find(name);
    if (existing == map.end()) {
        map.emplace(name, std::move(value));
        return;
    }
    log("Warning: name was already in use; the previous " + std::string(previous) + " will be replaced.");
    // Re-adding the same value under its own name only warns, because releasing it would dispose
    // what is about to be stored.
    if (!(existing->second == value)) release(existing->second);
    existing->second = std::move(value);
}

// New entries copy these options unless enqueueWithName is given others.
AssetManager::AssetManager(double scaleFactor, bool useMipmaps)
    : mDefaultTextureOptions(scaleFactor, useMipmaps, "bgra", false) {}

AssetManager::~AssetManager() = default;

// ---- Registries --------------------------------------------------------------------------------

void AssetManager::dispose() {
    // Only releases the values; the entries stay in the registries until purge clears them.
    for (const auto& [name, texture] : mTextures) disposeTexture(texture);
    for (const auto& [name, atlas] : mAtlases) disposeAtlas(atlas);
    for (const auto& [name, bytes] : mByteArrays) clearBytes(bytes);
}

std::shared_ptr<Texture> AssetManager::getTexture(std::string_view name) const {
    // A registered texture wins over an atlas region of the same name. Atlases are searched in map
    // order, and the first match is returned.
    if (const auto found = mTextures.find(name); found != mTextures.end()) return found->second;
    for (const auto& [atlasName, atlas] : mAtlases) {
        if (std::shared_ptr<Texture> texture = atlas->getTexture(name)) return texture;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Texture>>& AssetManager::getTextures(std::string_view prefix,
                                                                 std::vector<std::shared_ptr<Texture>>& result) const {
    // Appends in the sorted order of the names. A name found both as a texture and as an atlas
    // region is listed twice and yields the registered texture both times.
    for (const std::string& name : getTextureNames(prefix)) result.push_back(getTexture(name));
    return result;
}

std::vector<std::shared_ptr<Texture>> AssetManager::getTextures(std::string_view prefix) const {
    std::vector<std::shared_ptr<Texture>> result;
    return std::move(getTextures(prefix, result));
}

std::vector<std::string>& AssetManager::getTextureNames(std::string_view prefix,
                                                        std::vector<std::string>& result) const {
    getDictionaryKeys(mTextures, prefix, result);
    for (const auto& [atlasName, atlas] : mAtlases) atlas->getNames(prefix, result);
    // Sorts the whole vector, including any names the caller put in before.
    sortIgnoringCase(result);
    return result;
}

std::vector<std::string> AssetManager::getTextureNames(std::string_view prefix) const {
    std::vector<std::string> result;
    return std::move(getTextureNames(prefix, result));
}

std::shared_ptr<TextureAtlas> AssetManager::getTextureAtlas(std::string_view name) const {
    const auto found = mAtlases.find(name);
    return found != mAtlases.end() ? found->second : nullptr;
}

std::shared_ptr<platform::Sound> AssetManager::getSound(std::string_view name) const {
    const auto found = mSounds.find(name);
    return found != mSounds.end() ? found->second : nullptr;
}

std::vector<std::string>& AssetManager::getSoundNames(std::string_view prefix, std::vector<std::string>& result) const {
    return getDictionaryKeys(mSounds, prefix, result);
}

std::vector<std::string> AssetManager::getSoundNames(std::string_view prefix) const {
    std::vector<std::string> result;
    return std::move(getSoundNames(prefix, result));
}

std::shared_ptr<platform::SoundChannel> AssetManager::playSound(
    std::string_view name, double startTime, int loops,
    const std::optional<platform::SoundTransform>& transform) const {
    const std::shared_ptr<platform::Sound> sound = getSound(name);
    // Returns nullptr when no sound has that name.
    return sound ? sound->play(startTime, loops, transform) : nullptr;
}

std::shared_ptr<platform::XmlDocument> AssetManager::getXml(std::string_view name) const {
    const auto found = mXmls.find(name);
    return found != mXmls.end() ? found->second : nullptr;
}

std::vector<std::string>& AssetManager::getXmlNames(std::string_view prefix, std::vector<std::string>& result) const {
    return getDictionaryKeys(mXmls, prefix, result);
}

std::vector<std::string> AssetManager::getXmlNames(std::string_view prefix) const {
    std::vector<std::string> result;
    return std::move(getXmlNames(prefix, result));
}

platform::Value AssetManager::getObject(std::string_view name) const {
    const auto found = mObjects.find(name);
    // A missing name gives a null value rather than an exception.
    return found != mObjects.end() ? found->second : platform::Value::null();
}

std::vector<std::string>& AssetManager::getObjectNames(std::string_view prefix,
                                                       std::vector<std::string>& result) const {
    return getDictionaryKeys(mObjects, prefix, result);
}

std::vector<std::string> AssetManager::getObjectNames(std::string_view prefix) const {
    std::vector<std::string> result;
    return std::move(getObjectNames(prefix, result));
}

std::shared_ptr<platform::Bytes> AssetManager::getByteArray(std::string_view name) const {
    const auto found = mByteArrays.find(name);
    return found != mByteArrays.end() ? found->second : nullptr;
}

std::vector<std::string>& AssetManager::getByteArrayNames(std::string_view prefix,
                                                          std::vector<std::string>& result) const {
    return getDictionaryKeys(mByteArrays, prefix, result);
}

std::vector<std::string> AssetManager::getByteArrayNames(std::string_view prefix) const {
    std::vector<std::string> result;
    return std::move(getByteArrayNames(prefix, result));
}

void AssetManager::addTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    addToRegistry(mTextures, name, std::move(texture), "texture", "texture", disposeTexture);
}

void AssetManager::addTextureAtlas(const std::string& name, std::shared_ptr<TextureAtlas> atlas) {
    addToRegistry(mAtlases, name, std::move(atlas), "texture atlas", "atlas", disposeAtlas);
}

void AssetManager::addSound(const std::string& name, std::shared_ptr<platform::Sound> sound) {
    addToRegistry(mSounds, name, std::move(sound), "sound", "sound", releaseNothing<std::shared_ptr<platform::Sound>>);
}

void AssetManager::addXml(const std::string& name, std::shared_ptr<platform::XmlDocument> xml) {
    addToRegistry(mXmls, name, std::move(xml), "XML", "XML", releaseXml);
}

void AssetManager::addObject(const std::string& name, platform::Value object) {
    addToRegistry(mObjects, name, std::move(object), "object", "object", releaseNothing<platform::Value>);
}

void AssetManager::addByteArray(const std::string& name, std::shared_ptr<platform::Bytes> bytes) {
    addToRegistry(mByteArrays, name, std::move(bytes), "byte array", "byte array", clearBytes);
}

void AssetManager::removeTexture(const std::string& name, bool dispose) {
    log("Removing texture '" + name + "'");
    removeFrom(mTextures, name, dispose, disposeTexture);
}

void AssetManager::removeTextureAtlas(const std::string& name, bool dispose) {
    log("Removing texture atlas '" + name + "'");
    removeFrom(mAtlases, name, dispose, disposeAtlas);
}

void AssetManager::removeSound(const std::string& name) {
    log("Removing sound '" + name + "'");
    removeFrom(mSounds, name, false, releaseNothing<std::shared_ptr<platform::Sound>>);
}

void AssetManager::removeXml(const std::string& name, bool dispose) {
    log("Removing xml '" + name + "'");
    removeFrom(mXmls, name, dispose, releaseXml);
}

void AssetManager::removeObject(const std::string& name) {
    log("Removing object '" + name + "'");
    removeFrom(mObjects, name, false, releaseNothing<platform::Value>);
}

void AssetManager::removeByteArray(const std::string& name, bool dispose) {
    log("Removing byte array '" + name + "'");
    removeFrom(mByteArrays, name, dispose, clearBytes);
}

template <class Map>
std::vector<std::string>& AssetManager::getDictionaryKeys(const Map& map, std::string_view prefix,
                                                          std::vector<std::string>& result) {
    for (const auto& entry : map) {
        // Uses a plain byte prefix match, so case matters here even though the sorting ignores it.
        if (entry.first.starts_with(prefix)) result.push_back(entry.first);
    }
    sortIgnoringCase(result);
    return result;
}

void AssetManager::sortIgnoringCase(std::vector<std::string>& names) {
    // The sort is stable and compares byte by byte after tolower: "b", "A", "a" becomes "A", "a",
    // "b", with the equal pair keeping its order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
}

// ---- Queue -------------------------------------------------------------------------------------

void AssetManager::purgeQueue() {
    mQueue.clear();
    // Every run and every processing entry listens for this event, so pending loads stop reporting
    // and no run reaches 1.0.
    dispatchEventWith(Event::CANCEL);
}

void AssetManager::purge() {
    log("Purging all assets, emptying queue");
    purgeQueue();
    // Disposal must run before the maps are cleared, because dispose walks them.
    dispose();
    mTextures.clear();
    mAtlases.clear();
    mSounds.clear();
    mXmls.clear();
    mObjects.clear();
    mByteArrays.clear();
}

void AssetManager::enqueueSources(const AssetSource::List& sources) {
    for (const AssetSource& source : sources) enqueueSource(source);
}

void AssetManager::enqueueSource(const AssetSource& source) {
    // Lists recurse through enqueueSources; values of other kinds are logged and skipped.
    std::visit(
        Overloaded{
            [&](const AssetSource::List& list) { enqueueSources(list); },
            [&](const EmbeddedAssetBundle& bundle) { enqueueBundle(bundle); },
            [&](const platform::File& file) { enqueueFile(file); },
            [&](const std::string& url) { enqueueWithName(RawAsset(url)); },
            [&](const platform::URLRequest& request) { enqueueWithName(RawAsset(request)); },
            [&](const platform::Value& other) { log("Ignoring unsupported asset type: " + valueClassName(other)); },
        },
        source.kind());
}

void AssetManager::enqueueBundle(const EmbeddedAssetBundle& bundle) {
    // Only the part after the last "::" of the class name is logged.
    if (mVerbose) {
        const std::string& className = bundle.className();
        const std::size_t separator = className.rfind("::");
        log("Looking for static embedded assets in '" +
            (separator == std::string::npos ? className : className.substr(separator + 2)) + "'");
    }
    // Constants are enqueued before variables, each under its member name rather than a name taken
    // from a URL.
    for (const auto& member : bundle.constants()) enqueueWithName(RawAsset(member.asset), member.name);
    for (const auto& member : bundle.variables()) enqueueWithName(RawAsset(member.asset), member.name);
}

void AssetManager::enqueueFile(const platform::File& file) {
    // Missing paths are logged, hidden ones are skipped silently, and directories are walked
    // recursively.
    if (!file.exists()) {
        log("File or directory not found: '" + file.url() + "'");
    } else if (file.isHidden()) {
        return;
    } else if (file.isDirectory()) {
        for (const platform::File& entry : file.getDirectoryListing()) enqueueFile(entry);
    } else {
        enqueueWithName(file);
        // Works on the entry that enqueueWithName has just pushed.
        decodeAhead(file, mQueue.back());
    }
}

// A picture file is read when it is enqueued and decodes on the workers meanwhile, so that its
// load finds it decoded; the entry keeps the bytes until then (ImageDecodeWorkers::decodeAhead).
// Only as many as the workers take ahead are read: the others wait for their loads.
void AssetManager::decodeAhead(const platform::File& file, QueueEntry& entry) {
    // Non-pictures are never read early, and neither are pictures once the workers have no room
    // left ahead.
    if (!RawAssetLoad::isPictureExtension(file.extension()) || !platform::ImageDecodeWorkers::hasRoomAhead()) return;
    try {
        entry.readAhead = std::make_shared<const platform::Bytes>(file.readBytes());
    } catch (const platform::Error&) {
        return;
    }
    // When the workers decline the bytes, they are dropped and the entry is left as if it had
    // never been read ahead.
    if (!platform::ImageDecodeWorkers::decodeAhead(entry.readAhead)) entry.readAhead.reset();
}

std::string AssetManager::enqueueWithName(const platform::File& file, std::optional<std::string> name,
                                          const TextureOptions* options) {
    // The file's URL is percent-decoded before it becomes both the asset and its name.
    return enqueueWithName(RawAsset(platform::decodeURI(file.url())), std::move(name), options);
}

std::string AssetManager::enqueueWithName(const RawAsset& asset, std::optional<std::string> name,
                                          const TextureOptions* options) {
    // A text held as a dynamic value is a text.
    const auto* value = std::get_if<platform::Value>(&asset);
    const RawAsset rawAsset = value && value->isString() ? RawAsset(value->asString()) : asset;
    // getName throws ArgumentError when no name can be taken, so an unnamed asset of another kind
    // fails here before anything is queued.
    if (!name) name = getName(rawAsset);
    // The options are cloned, so later changes to the defaults or to the caller's options leave
    // the queued entry alone.
    TextureOptions copy = (options ? *options : mDefaultTextureOptions).clone();
    log("Enqueuing '" + *name + "'");
    mQueue.push_back(QueueEntry{*name, rawAsset, std::move(copy), nullptr});
    return *name;
}

// ---- Names -------------------------------------------------------------------------------------

std::string AssetManager::qualifiedClassName(const RawAsset& rawAsset) {
    return std::visit(Overloaded{
                          [](const std::string&) -> std::string { return "String"; },
                          [](const platform::URLRequest&) -> std::string { return "platform::URLRequest"; },
                          [](const EmbeddedAsset& asset) { return asset.className(); },
                          [](const platform::Value& value) { return valueClassName(value); },
                      },
                      rawAsset);
}

std::string AssetManager::getName(const RawAsset& rawAsset) const {
    std::string text;
    // Only texts and URL requests carry a text; any other kind leaves it empty and throws below.
    if (const auto* url = std::get_if<std::string>(&rawAsset)) text = *url;
    if (const auto* request = std::get_if<platform::URLRequest>(&rawAsset)) text = request->url();
    if (text.empty()) {
        throw platform::ArgumentError("Cannot extract names for objects of type '" + qualifiedClassName(rawAsset) +
                                      "'");
    }
    std::string spaced;
    // Only "%20" is decoded, to a space, and other escapes stay as they are: "a%20b.png" becomes
    // "a b.png" before the regex runs.
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 3, "%20") == 0) {
            spaced += ' ';
            at += 3;
        } else {
            spaced += text[at++];
        }
    }
    const std::optional<std::string> name = getBasenameFromUrl(spaced);
    // A failed match and an empty capture both throw; the message shows the text as it was before
    // the spaces were decoded.
    if (!name || name->empty()) throw platform::ArgumentError("Could not extract name from String '" + text + "'");
    return *name;
}

std::optional<std::string> AssetManager::getBasenameFromUrl(std::string_view url) const {
    const std::optional<platform::RegExpMatch> match = nameRegex().exec(url);
    // The first capture of NAME_REGEX is taken as the name.
    if (!match || match->captures.empty()) return std::nullopt;
    return match->captures[0];
}

std::optional<std::string> AssetManager::getExtensionFromUrl(std::string_view url) const {
    const std::optional<platform::RegExpMatch> match = nameRegex().exec(url);
    // The second capture is taken as the extension; a match with fewer captures gives no value.
    if (!match || match->captures.size() < 2) return std::nullopt;
    return match->captures[1];
}

void AssetManager::log(std::string_view message) const {
    // Silent unless verbose.
    if (mVerbose) platform::trace("[AssetManager] " + std::string(message));
}

// ---- Loading -----------------------------------------------------------------------------------

void AssetManager::loadQueue(ProgressCallback onProgress) {
    // Checked before the empty case, so a null callback throws even when nothing is queued.
    if (!onProgress) throw platform::ArgumentError("Argument 'onProgress' must not be null");
    if (mQueue.empty()) {
        // An empty queue reports completion at once and synchronously, without needing a ready
        // engine.
        onProgress(1.0);
        return;
    }
    Vovuvuzo* engine = Vovuvuzo::current();
    if (!engine || !engine->context()) {
        throw platform::Error("The Vovuvuzo instance needs to be ready before assets can be loaded.");
    }
    // Kept for the engine checks during processing; the lifetime token tells whether the pointer
    // may still be used.
    mVovuvuzo = engine;
    mVovuvuzoLifetime = engine->lifetimeToken();
    // The run takes a copy of the queue. Clearing it afterwards means entries enqueued from now on
    // wait for the next loadQueue.
    const auto run = std::make_shared<AssetLoadRun>(*this, std::move(onProgress), mQueue);
    mQueue.clear();
    run->start(mNumConnections);
}

void AssetManager::loadRawAsset(const RawAsset& rawAsset, ProgressCallback onProgress, LoadedCallback onComplete) {
    // Captures by reference and is used only within this call; only one branch runs, so the
    // callbacks are moved only once.
    const auto startLoad = [&](const platform::URLRequest& request) {
        auto load = std::make_shared<RawAssetLoad>(*this, request, std::move(onProgress), std::move(onComplete));
        // The manager owns each active load until retireLoad drops it.
        mActiveLoads.push_back(load);
        load->start();
    };
    std::visit(Overloaded{
                   [&](const EmbeddedAsset& type) {
                       // The embedded class is instantiated only when the timer fires.
                       platform::setTimeout(
                           [type, onComplete] { completeLoad(onComplete, loadedInstance(type.instantiate())); },
                           STEP_DELAY_MS);
                   },
                   [&](const std::string& url) { startLoad(platform::URLRequest(url)); },
                   [&](const platform::URLRequest& request) { startLoad(request); },
                   [&](const platform::Value& other) {
                       // Nothing can be loaded from it: the entry ends empty so that the run goes on.
                       log("Ignoring unsupported asset type: " + valueClassName(other));
                       platform::setTimeout([onComplete] { completeLoad(onComplete, std::monostate{}); },
                                            STEP_DELAY_MS);
                   },
               },
               rawAsset);
}

void AssetManager::completeLoad(const LoadedCallback& onComplete, LoadedAsset loaded) {
    if (!onComplete) return;
    // On other platforms, completion waits until the application is active.
    if (SystemUtil::isDesktop()) {
        onComplete(std::move(loaded));
    } else {
        SystemUtil::executeWhenApplicationIsActive(
            [onComplete, loaded = std::move(loaded)]() mutable { onComplete(std::move(loaded)); });
    }
}

void AssetManager::retireLoad(const RawAssetLoad& load) {
    const auto found = std::find_if(mActiveLoads.begin(), mActiveLoads.end(),
                                    [&](const auto& active) { return active.get() == &load; });
    if (found == mActiveLoads.end()) return;
    // The load is inside one of its own loaders' dispatches: it is released on a later turn.
    platform::MainLoop::post([retired = std::move(*found)] {});
    mActiveLoads.erase(found);
}

std::shared_ptr<platform::Bytes> AssetManager::transformData(std::shared_ptr<platform::Bytes> data,
                                                             const std::string&) {
    return data;
}

std::optional<std::string> AssetManager::getHttpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                                       std::string_view name) {
    return platform::findHeader(headers, name);
}

bool AssetManager::byteArrayStartsWith(const platform::Bytes& bytes, char character) noexcept {
    const std::size_t size = bytes.size();
    auto begins = [&](std::initializer_list<std::uint8_t> mark) {
        return size >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    std::size_t start = 0;
    // Skips a UTF-32 mark (4 bytes), a UTF-8 mark (3) or a UTF-16 mark (2), then NUL, LF, CR and
    // space, and compares the first other byte. The UTF-32 marks are tested first because the
    // little-endian one begins with the UTF-16 one. For EF BB BF 20 7B, the mark and the space are
    // skipped and 0x7B matches '{'.
    if (begins({0x00, 0x00, 0xFE, 0xFF}) || begins({0xFF, 0xFE, 0x00, 0x00})) {
        start = 4;
    } else if (begins({0xEF, 0xBB, 0xBF})) {
        start = 3;
    } else if (begins({0xFE, 0xFF}) || begins({0xFF, 0xFE})) {
        start = 2;
    }
    for (std::size_t at = start; at < size; ++at) {
        const std::uint8_t byte = bytes[at];
        if (byte == 0 || byte == 10 || byte == 13 || byte == 32) continue;
        return byte == static_cast<std::uint8_t>(character);
    }
    // Data that holds only skipped bytes, or none at all, gives false.
    return false;
}

TextureReadyCallback AssetManager::prependCallback(TextureReadyCallback oldCallback,
                                                   std::function<void()> newCallback) {
    // With no old callback, the new one is wrapped to ignore the texture; with no new one, the old
    // one is returned as it is.
    if (!oldCallback) {
        if (!newCallback) return nullptr;
        return [newCallback = std::move(newCallback)](const std::shared_ptr<Texture>&) { newCallback(); };
    }
    if (!newCallback) return oldCallback;
    return [oldCallback = std::move(oldCallback),
            newCallback = std::move(newCallback)](const std::shared_ptr<Texture>& texture) {
        // The new callback runs before the old one.
        newCallback();
        oldCallback(texture);
    };
}

// ---- Processing --------------------------------------------------------------------------------

void AssetManager::processRawAsset(std::string name, RawAsset rawAsset, TextureOptions options,
                                   std::shared_ptr<XmlList> xmls, ProgressCallback onProgress,
                                   std::function<void()> onComplete) {
    auto processing = std::make_shared<Processing>(Processing{std::move(name), std::move(rawAsset), std::move(options),
                                                              std::move(xmls), std::move(onProgress),
                                                              std::move(onComplete), false, EventListener()});
    // The listener holds only a weak pointer; once endProcessing removes it, the Processing lives
    // as long as the load's callbacks do.
    processing->cancelListener = EventListener::of([weak = std::weak_ptr<Processing>(processing)] {
        if (const std::shared_ptr<Processing> canceled = weak.lock()) canceled->canceled = true;
    });
    addEventListener(Event::CANCEL, processing->cancelListener);
    const Handle self(this);
    loadRawAsset(
        processing->rawAsset,
        [processing](double ratio) {
            // Progress stops once a cancel arrives.
            if (!processing->canceled && processing->onProgress) processing->onProgress(ratio);
        },
        [self, processing](LoadedAsset loaded) {
            // A destroyed manager drops the loaded value without completing the entry.
            if (AssetManager* manager = self.get()) manager->process(processing, std::move(loaded));
        });
}

void AssetManager::process(const std::shared_ptr<Processing>& processing, LoadedAsset loaded) {
    // Makes the engine current before any texture is created.
    makeEngineCurrent();
    // A canceled entry skips its value and is never completed. False means a retry is scheduled,
    // so the listener must stay.
    if (!processing->canceled && !processValue(processing, loaded)) return;
    endProcessing(*processing);
}

// Registers or collects the loaded value and completes the entry; false when the entry waits for
// the GPU context to come back.
bool AssetManager::processValue(const std::shared_ptr<Processing>& processing, LoadedAsset& loaded) {
    Processing& entry = *processing;
    // An empty load completes the entry with nothing registered.
    if (std::holds_alternative<std::monostate>(loaded)) {
        entry.onComplete();
        return true;
    }
    if (const auto* sound = std::get_if<std::shared_ptr<platform::Sound>>(&loaded)) {
        addSound(entry.name, *sound);
        entry.onComplete();
        return true;
    }
    if (const auto* xml = std::get_if<std::shared_ptr<platform::XmlDocument>>(&loaded)) {
        const std::string_view root = localName(**xml);
        // Atlas and font trees wait on the run's list for their textures; other trees are
        // registered under the entry's name.
        if (root == "TextureAtlas" || root == "font") {
            entry.xmls->push_back(*xml);
        } else {
            addXml(entry.name, *xml);
        }
        entry.onComplete();
        return true;
    }
    // The kinds below need the GPU, so the engine checks come first.
    if (engineIsGone()) {
        // No context will come back: every run of the manager ends, as on "cancel".
        log("Vovuvuzo instance disposed while processing assets, loading ends");
        // The entry itself is not completed; the event marks it and its run as canceled.
        dispatchEventWith(Event::CANCEL);
        return true;
    }
    if (Vovuvuzo::handleLostContext() && contextIsLost()) {
        log("Context lost while processing assets, retrying ...");
        // The same loaded value is processed again after the delay, and again for as long as the
        // context stays lost.
        platform::setTimeout(
            [self = Handle(this), processing, loaded] {
                if (AssetManager* manager = self.get()) manager->process(processing, loaded);
            },
            STEP_DELAY_MS);
        return false;
    }
    if (const auto* bitmap = std::get_if<std::shared_ptr<platform::Bitmap>>(&loaded)) {
        processBitmap(entry, *bitmap);
    } else if (const auto* bytes = std::get_if<std::shared_ptr<platform::Bytes>>(&loaded)) {
        processBytes(processing, *bytes);
    } else {
        // Any remaining value is registered as an object.
        addObject(entry.name, std::get<platform::Value>(loaded));
        entry.onComplete();
    }
    return true;
}

void AssetManager::processBitmap(Processing& processing, const std::shared_ptr<platform::Bitmap>& bitmap) {
    std::shared_ptr<Texture> texture;
    try {
        // When creation fails, no texture is registered, but the entry still completes.
        texture = Texture::fromData(bitmap, &processing.options);
        setRestore(*texture->root(), processing.rawAsset, RestoreKind::Bitmap);
    } catch (const platform::Error& error) {
        logTextureFailure(processing.name, error);
    }
    // The picture's pixels are released after the upload, whether it succeeded or not.
    if (bitmap->bitmapData()) bitmap->bitmapData()->dispose();
    if (texture) addTexture(processing.name, texture);
    processing.onComplete();
}

void AssetManager::processBytes(const std::shared_ptr<Processing>& processing,
                                const std::shared_ptr<platform::Bytes>& bytes) {
    // Checked in this order: ATF first, then JSON by a first non-blank '{' or '[', then XML by
    // '<'; anything else is kept as bytes. A body of "  [1,2]" goes to processJson.
    if (AtfData::isAtfData(*bytes)) {
        processAtf(*processing, bytes);
    } else if (byteArrayStartsWith(*bytes, '{') || byteArrayStartsWith(*bytes, '[')) {
        processJson(*processing, *bytes);
    } else if (byteArrayStartsWith(*bytes, '<')) {
        processXmlBytes(processing, *bytes);
    } else {
        addByteArray(processing->name, bytes);
        processing->onComplete();
    }
}

void AssetManager::processAtf(Processing& processing, const std::shared_ptr<platform::Bytes>& bytes) {
    // The entry completes when the texture reports ready, so an upload that finishes late still
    // ends the entry.
    processing.options.setOnReady(prependCallback(processing.options.onReady(), processing.onComplete));
    std::shared_ptr<Texture> texture;
    try {
        texture = Texture::fromData(bytes, &processing.options);
        setRestore(*texture->root(), processing.rawAsset, RestoreKind::Atf);
    } catch (const platform::Error& error) {
        logTextureFailure(processing.name, error);
    }
    // The bytes are released as soon as texture creation returns or fails.
    releaseBytes(*bytes);
    if (texture) {
        addTexture(processing.name, texture);
    } else {
        // Without a texture, onReady never fires, so completion is called here instead.
        processing.onComplete();
    }
}

// A texture that cannot be made (damaged ATF data, a picture beyond the GPU's size limit) must not
// hold up the run: the entry ends without a texture.
void AssetManager::logTextureFailure(const std::string& name, const platform::Error& error) const {
    log("Cannot create texture '" + name + "': " + error.message());
}

void AssetManager::processJson(Processing& processing, platform::Bytes& bytes) {
    try {
        const platform::Value value =
            platform::Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        addObject(processing.name, value);
    } catch (const platform::Error& error) {
        log("Could not parse JSON: " + error.message());
        // A parse error is both logged and dispatched with the entry's name, and the entry still
        // completes without an object.
        dispatchEventWith(Event::PARSE_ERROR, false, processing.name);
    }
    releaseBytes(bytes);
    processing.onComplete();
}

void AssetManager::processXmlBytes(const std::shared_ptr<Processing>& processing, platform::Bytes& bytes) {
    LoadedAsset xml;
    try {
        xml =
            std::make_shared<platform::XmlDocument>(platform::XmlDocument::parse(std::span<const std::uint8_t>(bytes)));
    } catch (const platform::Error& error) {
        log("Could not parse XML: " + error.message());
        dispatchEventWith(Event::PARSE_ERROR, false, processing->name);
    }
    // A failed parse leaves the value empty, so processValue completes the entry without
    // registering anything; a root named TextureAtlas or font goes to the run's list.
    processValue(processing, xml);
    // The bytes are released only after the tree has been built from them.
    releaseBytes(bytes);
}

void AssetManager::endProcessing(Processing& processing) {
    removeEventListener(Event::CANCEL, processing.cancelListener);
}

bool AssetManager::contextIsLost() const {
    // Without a usable engine, the context counts as not lost; engineIsGone handles that case
    // first.
    if (mVovuvuzoLifetime.expired() || !mVovuvuzo) return false;
    const platform::Context3D* context = mVovuvuzo->context();
    // A context whose driver info reads "Disposed" is taken as lost.
    return context && context->driverInfo() == "Disposed";
}

bool AssetManager::engineIsGone() const noexcept {
    // The engine is gone when the lifetime token has expired, no engine was stored, or the pointer
    // is no longer among the live instances.
    if (mVovuvuzoLifetime.expired() || !mVovuvuzo) return true;
    const std::vector<Vovuvuzo*>& live = Vovuvuzo::all();
    return std::find(live.begin(), live.end(), mVovuvuzo) == live.end();
}

void AssetManager::makeEngineCurrent() const noexcept {
    if (!engineIsGone()) mVovuvuzo->makeCurrent();
}

// ---- Restore after a lost context --------------------------------------------------------------

void AssetManager::setRestore(ConcreteTexture& root, const RawAsset& rawAsset, RestoreKind kind) {
    // The callback holds the texture root weakly, so it does not keep the texture alive, and holds
    // the manager through a Handle that may be empty.
    root.setOnRestore([self = Handle(this), weakRoot = root.weak_from_this(), rawAsset, kind] {
        if (AssetManager* manager = self.get()) manager->restoreTexture(weakRoot, rawAsset, kind);
    });
}

void AssetManager::restoreTexture(const std::weak_ptr<Texture>& root, const RawAsset& rawAsset, RestoreKind kind) {
    // Counted before the reload starts; each reload ends in onTextureReloaded, which raises the
    // restored count.
    ++mNumLostTextures;
    // Reloads from the original raw asset, without progress reports.
    loadRawAsset(rawAsset, nullptr, [self = Handle(this), root, kind](LoadedAsset loaded) {
        if (AssetManager* manager = self.get()) manager->onTextureReloaded(root, kind, loaded);
    });
}

void AssetManager::onTextureReloaded(const std::weak_ptr<Texture>& root, RestoreKind kind, LoadedAsset& loaded) {
    makeEngineCurrent();
    const auto* bitmap = std::get_if<std::shared_ptr<platform::Bitmap>>(&loaded);
    const auto* bytes = std::get_if<std::shared_ptr<platform::Bytes>>(&loaded);
    try {
        const std::shared_ptr<Texture> texture = root.lock();
        auto* concrete = dynamic_cast<ConcreteTexture*>(texture.get());
        if (!concrete) throw platform::Error("the texture no longer exists");
        // The kind chosen in setRestore decides which upload applies; a mismatching or empty
        // reload is logged as a failure.
        if (kind == RestoreKind::Bitmap && bitmap && *bitmap) {
            concrete->uploadBitmap(**bitmap);
        } else if (kind == RestoreKind::Atf && bytes && *bytes) {
            concrete->uploadAtfData(**bytes, 0, true);
        } else {
            throw platform::Error("its asset could not be loaded again");
        }
    } catch (const platform::Error& error) {
        log("Texture restoration failed: " + error.message());
    }
    // Reloaded data is released whether the upload worked or not.
    if (bitmap && *bitmap && (*bitmap)->bitmapData()) (*bitmap)->bitmapData()->dispose();
    if (bytes && *bytes) releaseBytes(**bytes);
    // With three lost textures, the event comes after the third reload ends, with failed reloads
    // counted too.
    if (++mNumRestoredTextures == mNumLostTextures) dispatchEventWith(Event::TEXTURES_RESTORED);
}

}  // namespace vovuvuzo
