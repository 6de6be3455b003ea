#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/events/EventDispatcher.h"

namespace vovuvuzo {

// One loadQueue run of the asset manager over a copy of its queue: starts entries as earlier ones
// finish (up to the number of connections at a time), reports progress as the mean of the
// entries' shares times 0.9, then builds the collected atlas descriptions and after them the
// font descriptions, one per 1 ms step, reporting 0.9 + k / (n + 1) times 0.1 after the k-th,
// and finally, after 1 ms, ends and reports 1.0. The manager's "cancel" ends the run early: no
// further entry starts, no description is built and 1.0 never comes. Kept alive by its pending
// loads and timers.
class AssetLoadRun : public std::enable_shared_from_this<AssetLoadRun> {
public:
    static constexpr double PROGRESS_PART_ASSETS = 0.9;
    static constexpr double PROGRESS_PART_XMLS = 1.0 - PROGRESS_PART_ASSETS;

    AssetLoadRun(AssetManager& manager, AssetManager::ProgressCallback onProgress,
                 std::vector<AssetManager::QueueEntry> assetInfos);

    // Starts `connections` entries (at least one) and listens for the manager's "cancel".
    void start(int connections);

private:
    void loadNextQueueElement();
    void loadQueueElement(std::size_t index, const AssetManager::QueueEntry& entry);
    void onElementLoaded(std::size_t index);
    void updateAssetProgress(std::size_t index, double value);
    void processXmls();
    void scheduleXml(std::size_t index);
    void processXml(std::size_t index);
    void buildAtlas(AssetManager& manager, const std::shared_ptr<platform::XmlDocument>& xml);
    void buildFont(AssetManager& manager, const std::shared_ptr<platform::XmlDocument>& xml);
    void finish();
    void cancel();

    AssetManager::Handle mManager;
    AssetManager::ProgressCallback mOnProgress;
    bool mCanceled = false;
    std::shared_ptr<AssetManager::XmlList> mXmls;
    std::vector<AssetManager::QueueEntry> mAssetInfos;
    std::size_t mAssetCount;
    std::vector<double> mAssetProgress;
    std::size_t mAssetIndex = 0;
    EventListener mCancelListener;
};

}  // namespace vovuvuzo
