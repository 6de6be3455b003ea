/*
 * Keeps named regions of one atlas texture as non-owning SubTextures in a map with a transparent
 * comparator, so string_view lookups need no copy. XML parsing turns pixel attributes into points
 * by dividing by the texture's scale and stores each entry through addRegion. A sorted name list
 * is cached lazily and dropped by every addRegion and removeRegion. getNames and getTextures walk
 * that list and filter it by prefix.
 */
#include "engine/textures/TextureAtlas.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/StringUtil.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
char lowerAscii(char c) noexcept { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Case-insensitive order; names equal but for letter case keep a fixed order by their bytes.
bool lessIgnoringCase(const std::string& a, const std::string& b) noexcept {
    const auto [itA, itB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                          [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
    // When one name is a case-insensitive prefix of the other, the shorter comes first, e.g.
    // "walk" before "Walk_01"; at equal length the bytes decide, so "Run" sorts before "run".
    if (itA == a.end() || itB == b.end()) return a.size() != b.size() ? a.size() < b.size() : a < b;
    // Otherwise the first differing character decides after lowering: "apple" comes before
    // "Banana".
    return lowerAscii(*itA) < lowerAscii(*itB);
}

double numberAttribute(const platform::XmlElement& element, std::string_view name, double scale) noexcept {
    // For x="200" on a texture of scale 2 this yields 100 points; a missing attribute is parsed
    // from an empty string.
    return platform::parseFloat(element.attribute(name).value_or(std::string_view())) / scale;
}

}  // namespace

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture, platform::XmlElement atlasXml)
    : mAtlasTexture(std::move(texture)) {
    if (atlasXml) parseAtlasXml(atlasXml);
}

TextureAtlas::~TextureAtlas() = default;

void TextureAtlas::dispose() {
    if (mAtlasTexture) mAtlasTexture->dispose();
}

void TextureAtlas::parseAtlasXml(const platform::XmlElement& atlasXml) {
    // Without an atlas texture the values stay in pixels.
    const double scale = mAtlasTexture ? mAtlasTexture->scale() : 1.0;
    for (const platform::XmlElement subTexture : atlasXml.children("SubTexture")) {
        const platform::Rectangle region(
            numberAttribute(subTexture, "x", scale), numberAttribute(subTexture, "y", scale),
            numberAttribute(subTexture, "width", scale), numberAttribute(subTexture, "height", scale));
        const platform::Rectangle frame(
            numberAttribute(subTexture, "frameX", scale), numberAttribute(subTexture, "frameY", scale),
            numberAttribute(subTexture, "frameWidth", scale), numberAttribute(subTexture, "frameHeight", scale));
        // NaN (a missing attribute) is not above 0 either, so such an entry has no frame.
        const bool hasFrame = frame.width > 0 && frame.height > 0;
        // A missing "rotated" attribute reaches parseBool as an empty string and gives false.
        addRegion(cleanMasterString(subTexture.attribute("name").value_or(std::string_view())), region,
                  hasFrame ? &frame : nullptr, parseBool(subTexture.attribute("rotated").value_or(std::string_view())));
    }
}

std::shared_ptr<Texture> TextureAtlas::getTexture(std::string_view name) const {
    const auto entry = mSubTextures.find(name);
    return entry == mSubTextures.end() ? nullptr : entry->second;
}

std::vector<std::shared_ptr<Texture>>& TextureAtlas::getTextures(std::string_view prefix,
                                                                 std::vector<std::shared_ptr<Texture>>& result) const {
    for (const std::string& name : sortedNames()) {
        // find cannot miss here, because the cache is rebuilt from the map after every change.
        if (name.starts_with(prefix)) result.push_back(mSubTextures.find(name)->second);
    }
    return result;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(std::string_view prefix) const {
    std::vector<std::shared_ptr<Texture>> result;
    getTextures(prefix, result);
    return result;
}

std::vector<std::string>& TextureAtlas::getNames(std::string_view prefix, std::vector<std::string>& result) const {
    for (const std::string& name : sortedNames()) {
        if (name.starts_with(prefix)) result.push_back(name);
    }
    return result;
}

std::vector<std::string> TextureAtlas::getNames(std::string_view prefix) const {
    std::vector<std::string> result;
    getNames(prefix, result);
    return result;
}

const platform::Rectangle* TextureAtlas::getRegion(std::string_view name) const {
    const auto entry = mSubTextures.find(name);
    // The pointer lives as long as the stored sub-texture does.
    return entry == mSubTextures.end() ? nullptr : &entry->second->region();
}

const platform::Rectangle* TextureAtlas::getFrame(std::string_view name) const {
    const auto entry = mSubTextures.find(name);
    return entry == mSubTextures.end() ? nullptr : entry->second->frame();
}

bool TextureAtlas::getRotation(std::string_view name) const {
    const auto entry = mSubTextures.find(name);
    return entry != mSubTextures.end() && entry->second->rotated();
}

void TextureAtlas::addRegion(std::string_view name, const platform::Rectangle& region,
                             const platform::Rectangle* frame, bool rotated) {
    // false: the sub-texture shares the atlas texture without owning it.
    auto subTexture = std::make_shared<SubTexture>(mAtlasTexture, &region, false, frame, rotated);
    mSubTextures.insert_or_assign(std::string(name), std::move(subTexture));
    // Drops the cached order, so the next name query sorts again.
    mSubTextureNames.reset();
}

void TextureAtlas::removeRegion(std::string_view name) {
    const auto entry = mSubTextures.find(name);
    if (entry != mSubTextures.end()) {
        entry->second->dispose();
        mSubTextures.erase(entry);
    }
    // Reset even when the name was unknown; this costs only a re-sort.
    mSubTextureNames.reset();
}

bool TextureAtlas::parseBool(std::string_view value) noexcept {
    constexpr std::string_view TRUE_TEXT = "true";
    // Both ranges are compared, so the lengths must match, and each input byte is lowered before
    // it meets the lowercase text: "TRUE" gives true; "1", "yes" and "" give false.
    return std::equal(value.begin(), value.end(), TRUE_TEXT.begin(), TRUE_TEXT.end(),
                      [](char a, char b) { return lowerAscii(a) == b; });
}

const std::vector<std::string>& TextureAtlas::sortedNames() const {
    // The mutable cache lets const queries build it; with no regions the list is empty.
    if (!mSubTextureNames) {
        std::vector<std::string> names;
        names.reserve(mSubTextures.size());
        for (const auto& entry : mSubTextures) names.push_back(entry.first);
        std::sort(names.begin(), names.end(), lessIgnoringCase);
        mSubTextureNames = std::move(names);
    }
    return *mSubTextureNames;
}

}  // namespace vovuvuzo
