#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "platform/media/BitmapData.h"
#include "support/MainLoopWaits.h"
#include "support/PictureFiles.h"
#include "support/TempFolder.h"
#include "support/ToneMp3.h"

namespace assettest {

using Bytes = std::vector<std::uint8_t>;

// Opens the manager's protected hooks to the tests.
class OpenAssetManager : public vovuvuzo::AssetManager {
public:
    using AssetManager::AssetManager;
    using AssetManager::getExtensionFromUrl;
    using AssetManager::getName;
    using AssetManager::queue;
};

using testsupport::TempFolder;

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A picture of four quadrants: red, green, blue and half-transparent white.
inline platform::BitmapData quadrants(int width, int height) {
    platform::BitmapData bitmap(width, height, true, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            bitmap.setPixel32(x, y, bottom ? (right ? 0x80FFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u));
        }
    }
    return bitmap;
}

inline Bytes png(int width, int height) { return testsupport::encodePng(quadrants(width, height)); }

// A picture that starts right and breaks off half-way.
inline Bytes truncatedPng() {
    Bytes picture = png(32, 32);
    picture.resize(picture.size() / 2);
    return picture;
}

inline Bytes toneMp3() { return testsupport::encodeMp3(testsupport::sineTone(4410, 44100, 1), 44100, 1, 64); }

inline const char* const ATLAS_XML = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="atlas.png">
  <SubTexture name="hero" x="0" y="0" width="16" height="16"/>
  <SubTexture name="glyphs" x="16" y="0" width="16" height="16"/>
  <SubTexture name="Enemy" x="0" y="16" width="32" height="16"/>
</TextureAtlas>)";

inline std::string fontXml(std::string_view pageFile) {
    return R"(<font><info face="fixture" size="8"/><common lineHeight="8" base="6"/>
  <pages><page id="0" file=")" +
           std::string(pageFile) + R"("/></pages>
  <chars count="2">
    <char id="65" x="0" y="0" width="4" height="6" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="3"/>
  </chars></font>)";
}

// The fixture tree the loading tests share: an atlas and a bitmap font with their XML, a font
// whose page is a region of that atlas, a particle configuration with its picture, a layout XML,
// JSON, an MP3, a picture with a space in its name, a hidden file, and damaged PNG, XML and JSON.
inline void writeFixture(const TempFolder& folder) {
    folder.write("textures/atlas.png", png(32, 32));
    folder.write("textures/atlas.xml", ATLAS_XML);
    folder.write("textures/font.png", png(16, 8));
    folder.write("textures/font.xml", fontXml("font.png"));
    // Listed, and so loaded, before the atlas it needs.
    folder.write("textures/a_glyph_font.xml", fontXml("sub/glyphs.png"));
    folder.write("textures/my picture.png", png(8, 8));
    folder.write("textures/.hidden.png", png(4, 4));
    folder.write("textures/broken.png", truncatedPng());
    folder.write("pe/pe_star.png", png(4, 4));
    folder.write("pe/pe_star.xml", R"(<particleEmitterConfig><maxParticles value="10"/></particleEmitterConfig>)");
    folder.write("data/layout.xml", R"(<layout><board name="title"/></layout>)");
    folder.write("data/settings.json", R"({"speed": 1.2, "tiers": [10, 20]})");
    folder.write("data/malformed.json", "{\"speed\": ");
    folder.write("data/malformed.xml", "<layout><board></layout>");
    folder.write("sounds/tone.mp3", toneMp3());
}

using testsupport::runUntil;

// Runs the main loop for a while, for checks that something does not happen.
inline void runFor(std::chrono::milliseconds time) {
    runUntil([] { return false; }, time);
}

// The ratios a loadQueue run reports, and whether the manager still said it was loading when 1.0
// came.
struct ProgressLog {
    std::vector<double> ratios;
    std::optional<bool> loadingAtEnd;

    vovuvuzo::AssetManager::ProgressCallback callback(const vovuvuzo::AssetManager& manager) {
        return [this, &manager](double ratio) {
            ratios.push_back(ratio);
            if (ratio == 1.0) loadingAtEnd = manager.isLoading();
        };
    }
    bool finished() const { return !ratios.empty() && ratios.back() == 1.0; }
};

}  // namespace assettest
