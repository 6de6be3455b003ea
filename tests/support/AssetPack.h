#pragma once

#include <string>

#include "platform/fs/File.h"

// The game's asset pack as the build generates it, for the tests that load it. Header-only: the
// locations come from the build (compile definitions of the test support library).
namespace testsupport {

// The generated application directory (textures/4x, data, pe, sounds, icons).
inline std::string assetPackDirectory() { return QM_ASSET_PACK_DIR; }
// The repository's asset sources the pack is made from.
inline std::string assetSourcesDirectory() { return QM_ASSET_SOURCES_DIR; }
// The generator executable, and the launch-picture source it wrote for the game.
inline std::string assetGenerator() { return QM_ASSETGEN; }
inline std::string launchPicturesInclude() { return QM_LAUNCH_PICTURES_INCLUDE; }
// The application's icon at the icon theme's sizes, <size>.png, as the generator wrote it.
inline std::string iconDirectory() { return QM_ICON_DIR; }

// Makes the pack (or another folder laid out as the pack) the application directory
// (platform::File::applicationDirectory) while it lives.
class AssetPackDirectory {
public:
    explicit AssetPackDirectory(const std::string& directory = assetPackDirectory()) {
        platform::File::setApplicationDirectory(directory);
    }
    ~AssetPackDirectory() { platform::File::setApplicationDirectory(""); }
    AssetPackDirectory(const AssetPackDirectory&) = delete;
    AssetPackDirectory& operator=(const AssetPackDirectory&) = delete;
};

}  // namespace testsupport
