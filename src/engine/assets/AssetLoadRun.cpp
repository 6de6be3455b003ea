/*
 * Runs one load of a copied asset queue for its manager: entries start through processRawAsset as
 * earlier ones finish, and each reports a share of the progress. Once the last entry finishes, the
 * atlas and font descriptions collected on the way are built, one per timer step. Every pending
 * step holds a shared pointer to the run, so loads and timers keep it alive, while the manager's
 * cancel listener holds only a weak one. After cancel() sets mCanceled, later loads, callbacks and
 * timers return without reporting anything.
 */
#include "engine/assets/AssetLoadRun.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Vovuvuzo.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/app/TimerQueue.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"

namespace vovuvuzo {

namespace {

// Each description build and the final report wait this long on the timer queue, so that each
// build runs on its own turn.
constexpr double STEP_DELAY_MS = 1.0;
// A loading entry counts this share of its load ratio; a processed one counts 1.
constexpr double LOADING_SHARE = 0.8;

// Strips a namespace prefix from the root's name: "x:TextureAtlas" gives "TextureAtlas", and a
// name without a colon is kept as it is.
std::string_view localName(const platform::XmlDocument& xml) {
    const std::string_view name = xml.root().name();
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

AssetLoadRun::AssetLoadRun(AssetManager& manager, AssetManager::ProgressCallback onProgress,
                           std::vector<AssetManager::QueueEntry> assetInfos)
    : mManager(&manager),
      mOnProgress(std::move(onProgress)),
      mXmls(std::make_shared<AssetManager::XmlList>()),
      mAssetInfos(std::move(assetInfos)),
      mAssetCount(mAssetInfos.size()),
      mAssetProgress(mAssetInfos.size(), 0.0) {}

void AssetLoadRun::start(int connections) {
    // Starts up to that many entries at once. With 2 connections and 5 entries, entries 0 and 1
    // start here, and each later entry starts when an earlier one ends.
    for (int i = 0; i < std::max(1, connections); ++i) loadNextQueueElement();
    AssetManager* manager = mManager.get();
    if (!manager) return;
    ++manager->mNumLoadingQueues;
    // The listener holds a weak pointer, so the manager's listener list does not keep a finished
    // run alive.
    mCancelListener = EventListener::of([weak = weak_from_this()] {
        if (const std::shared_ptr<AssetLoadRun> run = weak.lock()) run->cancel();
    });
    manager->addEventListener(Event::CANCEL, mCancelListener);
}

void AssetLoadRun::loadNextQueueElement() {
    if (mAssetIndex >= mAssetInfos.size()) return;
    const std::size_t index = mAssetIndex++;
    loadQueueElement(index, mAssetInfos[index]);
}

void AssetLoadRun::loadQueueElement(std::size_t index, const AssetManager::QueueEntry& entry) {
    AssetManager* manager = mManager.get();
    if (mCanceled || !manager) return;
    // Both callbacks own the run, so it lives until the entry's load and processing end. Progress
    // is scaled so that a loading entry counts at most 0.8.
    const std::shared_ptr<AssetLoadRun> self = shared_from_this();
    manager->processRawAsset(
        entry.name, entry.asset, entry.options, mXmls,
        [self, index](double ratio) { self->updateAssetProgress(index, ratio * LOADING_SHARE); },
        [self, index] { self->onElementLoaded(index); });
}

void AssetLoadRun::onElementLoaded(std::size_t index) {
    // A texture whose upload becomes ready after a cancel still completes; the run reports
    // nothing more once it has ended.
    if (mCanceled) return;
    updateAssetProgress(index, 1.0);
    // mAssetCount counts the entries that have not yet ended; only the last one to end moves on to
    // the descriptions.
    if (--mAssetCount > 0) {
        loadNextQueueElement();
    } else {
        processXmls();
    }
}

void AssetLoadRun::updateAssetProgress(std::size_t index, double value) {
    mAssetProgress[index] = value;
    // Reports the mean over all entries. With four entries at 1, 1, 0.4 and 0, the sum is 2.4 and
    // the mean 0.6, reported as 0.54.
    const double sum = std::accumulate(mAssetProgress.begin(), mAssetProgress.end(), 0.0);
    mOnProgress(sum / static_cast<double>(mAssetProgress.size()) * PROGRESS_PART_ASSETS);
}

void AssetLoadRun::processXmls() {
    // Atlases go first and keep their order, so a font whose page is a region of an atlas finds it
    // through getTexture, which also searches atlases.
    std::stable_partition(mXmls->begin(), mXmls->end(),
                          [](const auto& xml) { return localName(*xml) == "TextureAtlas"; });
    scheduleXml(0);
}

void AssetLoadRun::scheduleXml(std::size_t index) {
    platform::setTimeout([self = shared_from_this(), index] { self->processXml(index); }, STEP_DELAY_MS);
}

void AssetLoadRun::processXml(std::size_t index) {
    AssetManager* manager = mManager.get();
    if (mCanceled || !manager) return;
    // Reached after the last description, or at once when none was collected.
    if (index == mXmls->size()) {
        finish();
        return;
    }
    manager->makeEngineCurrent();
    const std::shared_ptr<platform::XmlDocument> xml = (*mXmls)[index];
    if (localName(*xml) == "TextureAtlas") {
        buildAtlas(*manager, xml);
    } else {
        buildFont(*manager, xml);
    }
    (*mXmls)[index].reset();
    // With three descriptions the reports are 0.925, 0.95 and 0.975; 1.0 comes only from finish.
    mOnProgress(PROGRESS_PART_ASSETS +
                static_cast<double>(index + 1) / static_cast<double>(mXmls->size() + 1) * PROGRESS_PART_XMLS);
    scheduleXml(index + 1);
}

namespace {

// The name of the texture a description refers to; the reference itself when no name can be
// taken from it, so that the description is reported as missing its texture.
template <class GetName>
std::string textureName(std::string_view reference, GetName getName) {
    // getName throws ArgumentError when it cannot take a name from the text.
    try {
        return getName(std::string(reference));
    } catch (const platform::ArgumentError&) {
        return std::string(reference);
    }
}

}  // namespace

void AssetLoadRun::buildAtlas(AssetManager& manager, const std::shared_ptr<platform::XmlDocument>& xml) {
    const std::string name = textureName(xml->root().attributeOr("imagePath"),
                                         [&](std::string text) { return manager.getName(std::move(text)); });
    const std::shared_ptr<Texture> texture = manager.getTexture(name);
    if (!texture) {
        manager.log("Cannot create atlas: texture '" + name + "' is missing.");
        return;
    }
    manager.addTextureAtlas(name, std::make_shared<TextureAtlas>(texture, xml->root()));
    // The atlas now owns the texture, which leaves the texture registry without being disposed.
    manager.removeTexture(name, false);
    if (manager.mKeepAtlasXmls) manager.addXml(name, xml);
}

void AssetLoadRun::buildFont(AssetManager& manager, const std::shared_ptr<platform::XmlDocument>& xml) {
    const std::string_view file = xml->root().child("pages").child("page").attribute("file").value_or("");
    const std::string name = textureName(file, [&](std::string text) { return manager.getName(std::move(text)); });
    const std::shared_ptr<Texture> texture = manager.getTexture(name);
    if (!texture) {
        manager.log("Cannot create bitmap font: texture '" + name + "' is missing.");
        return;
    }
    manager.log("Adding bitmap font '" + name + "'");
    TextField::registerBitmapFont(std::make_shared<BitmapFont>(texture, xml->root()), name);
    manager.removeTexture(name, false);
    if (manager.mKeepFontXmls) manager.addXml(name, xml);
}

void AssetLoadRun::finish() {
    // A cancel during the delay suppresses 1.0. Otherwise cancel() detaches the listener and
    // lowers the manager's loading count before the final report.
    platform::setTimeout(
        [self = shared_from_this()] {
            if (self->mCanceled) return;
            self->cancel();
            self->mOnProgress(1.0);
        },
        STEP_DELAY_MS);
}

void AssetLoadRun::cancel() {
    // Runs at most once, so the manager's loading count drops only once for the single increment
    // in start.
    if (mCanceled) return;
    mCanceled = true;
    if (AssetManager* manager = mManager.get()) {
        manager->removeEventListener(Event::CANCEL, mCancelListener);
        --manager->mNumLoadingQueues;
    }
}

}  // namespace vovuvuzo
