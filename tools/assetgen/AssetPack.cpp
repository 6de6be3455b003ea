/*
 * Builds the game's generated assets from the source tree. `generate` parses both XML inputs
 * first, so a malformed words or sounds list throws before anything is written. It then writes
 * textures, copied documents, particle pictures, sounds and window icons through one OutputFolder
 * rooted at the application directory, and removes leftovers in the five listed folders. The theme
 * icons go to their own folder and the launch pictures to a separate C++ include. Any failure
 * throws and stops the remaining steps.
 */
#include "assetgen/AssetPack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assetgen/AppIcon.h"
#include "assetgen/AtlasPacker.h"
#include "assetgen/DigitPictures.h"
#include "assetgen/EmbeddedSource.h"
#include "assetgen/OutputFolder.h"
#include "assetgen/PanelPictures.h"
#include "assetgen/ParticlePictures.h"
#include "assetgen/PlayPictures.h"
#include "platform/media/PngEncoder.h"
#include "assetgen/ScenePictures.h"
#include "assetgen/SoundBook.h"
#include "assetgen/WordPictures.h"
#include "platform/stage/WindowIdentity.h"
#include "platform/util/XmlDocument.h"

namespace assetgen {

namespace {

constexpr const char* TEXTURE_FOLDER = "textures/4x/";

// Reads the whole file as bytes and throws if it cannot be opened.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Any exception from reading or parsing is rethrown as a runtime_error prefixed with the path, so
// the message names the bad source.
platform::XmlDocument readXml(const std::filesystem::path& path) {
    try {
        return platform::XmlDocument::parse(readFile(path));
    } catch (const std::exception& error) {
        throw std::runtime_error(path.string() + ": " + error.what());
    }
}

// Copies the folder's visible files, each checked to be well-formed XML.
void copyDocuments(const std::filesystem::path& folder, const std::string& target, OutputFolder& output) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Subfolders and files whose names start with a dot are skipped.
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
            files.push_back(entry.path());
        }
    }
    // Sorting fixes the copy order, which does not depend on the directory's listing order.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // The parse result is discarded; it only checks the file, and a throw stops the copy
        // before that file is written.
        readXml(file);
        // The file is read a second time and written byte for byte under the target folder.
        output.write(target + "/" + file.filename().string(), readFile(file));
    }
}

void writePicture(OutputFolder& output, const std::string& path, const platform::BitmapData& bitmap) {
    output.write(path, platform::PngEncoder::encode(bitmap));
}

void writeTextures(const platform::XmlElement& words, OutputFolder& output) {
    std::vector<Picture> pictures;
    ScenePictures::drawBackgrounds(pictures);
    PlayPictures::draw(pictures);
    PanelPictures::draw(pictures);
    WordPictures::draw(words, pictures);
    DigitPictures::drawLittleDigits(pictures);
    // All pictures except the score font are packed together into pages named "atlas1", "atlas2"
    // and so on, each written as a PNG with its XML description.
    for (const AtlasPage& page : AtlasPacker::pack(std::move(pictures), "atlas")) {
        writePicture(output, TEXTURE_FOLDER + page.name + ".png", *page.bitmap);
        output.write(TEXTURE_FOLDER + page.name + ".xml", page.xml());
    }
    // The score font is not packed; it comes with its own page and XML.
    const DigitPictures::BitmapFontFiles font = DigitPictures::drawScoreFont();
    writePicture(output, std::string(TEXTURE_FOLDER) + DigitPictures::SCORE_FONT + ".png", *font.page);
    output.write(std::string(TEXTURE_FOLDER) + DigitPictures::SCORE_FONT + ".xml", font.xml);
}

void writeParticleTextures(OutputFolder& output) {
    std::vector<Picture> pictures;
    ParticlePictures::draw(pictures);
    // Every particle picture becomes its own PNG under "pe/".
    for (const Picture& picture : pictures) writePicture(output, "pe/" + picture.name + ".png", *picture.bitmap);
}

void writeSounds(const platform::XmlElement& sounds, OutputFolder& output) {
    for (const SoundBook::Sound& sound : SoundBook::render(sounds)) {
        output.write("sounds/" + sound.name + ".mp3", sound.mp3);
    }
}

void writeIcons(OutputFolder& output, const std::filesystem::path& iconDirectory) {
    // The window's own icon at each size it offers: the same pictures as the theme's.
    for (const int size : platform::WindowIdentity::ICON_SIZES) {
        // The window icons go into the application folder at the path WindowIdentity gives for
        // each size, and each size is drawn anew.
        writePicture(output, platform::WindowIdentity::iconFile(size), *AppIcon::draw(size));
    }
    // The theme icons use their own OutputFolder, named only by size.
    OutputFolder themeSizes(iconDirectory);
    for (const int size : AppIcon::THEME_SIZES) writePicture(themeSizes, std::to_string(size) + ".png", *AppIcon::draw(size));
}

// The title element of the word list names the game in both languages.
void writeLaunchPictures(const platform::XmlElement& words, const std::filesystem::path& include) {
    const platform::XmlElement logo = words.child("logo");
    // The launch pictures need the game's name, so a word list without <logo> is rejected.
    if (!logo) throw std::invalid_argument("word list: no <logo> naming the game");
    ScenePictures::LaunchPictures pictures =
        ScenePictures::drawLaunchPictures(logo.attributeOr("zh"), logo.attributeOr("en"));
    const std::string source = EmbeddedSource::arrays(
        "The launch pictures as PNG files: phone 750 x 1334 pixels, iPad 1536 x 2048 pixels.",
        {{"PHONE_PNG", std::move(pictures.phonePng)}, {"IPAD_PNG", std::move(pictures.ipadPng)}});
    // Written straight to the include's path, not through an OutputFolder.
    OutputFolder::writeFile(include, std::span(reinterpret_cast<const std::uint8_t*>(source.data()), source.size()));
}

}  // namespace

AssetPack::AssetPack(std::filesystem::path sources, std::filesystem::path applicationDirectory,
                     std::filesystem::path launchInclude, std::filesystem::path iconDirectory)
    : mSources(std::move(sources)),
      mApplicationDirectory(std::move(applicationDirectory)),
      mLaunchInclude(std::move(launchInclude)),
      mIconDirectory(std::move(iconDirectory)) {}

void AssetPack::generate() const {
    const platform::XmlDocument words = readXml(mSources / "drawing" / "words.xml");
    const platform::XmlDocument sounds = readXml(mSources / "synthesis" / "sounds.xml");
    OutputFolder output(mApplicationDirectory);
    writeTextures(words.root(), output);
    copyDocuments(mSources / "data", "data", output);
    copyDocuments(mSources / "pe", "pe", output);
    writeParticleTextures(output);
    writeSounds(sounds.root(), output);
    writeIcons(output, mIconDirectory);
    // Runs only after every write above, so the files just written are kept.
    output.removeLeftovers({"textures", "data", "pe", "sounds", "icons"});
    // The include lies outside the application directory, so leftover removal does not touch it.
    writeLaunchPictures(words.root(), mLaunchInclude);
}

}  // namespace assetgen
