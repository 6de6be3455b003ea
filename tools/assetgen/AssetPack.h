#pragma once

#include <filesystem>

namespace assetgen {

// Writes the game's application directory from the repository's asset sources:
//   textures/4x   the pictures in atlases (atlas1.png with atlas1.xml, ...) and the score font,
//                 at two pixels per point
//   data, pe      the hand-written documents of the sources' data and pe folders, unchanged, and
//                 the particle textures
//   sounds        the synthesised MP3 files
//   icons         <size>.png, the icon the game's window shows, at each of its sizes
// the application's icon at each size of the desktop's icon theme as <size>.png in
// `iconDirectory`, and the launch pictures as C++ arrays (PHONE_PNG, IPAD_PNG) in `launchInclude`. Files left over
// from earlier runs are removed from those five folders. Equal sources give equal bytes.
class AssetPack {
public:
    AssetPack(std::filesystem::path sources, std::filesystem::path applicationDirectory,
              std::filesystem::path launchInclude, std::filesystem::path iconDirectory);

    // Throws on malformed sources and on failed writes.
    void generate() const;

private:
    std::filesystem::path mSources;
    std::filesystem::path mApplicationDirectory;
    std::filesystem::path mLaunchInclude;
    std::filesystem::path mIconDirectory;
};

}  // namespace assetgen
