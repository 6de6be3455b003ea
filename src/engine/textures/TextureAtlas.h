#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/Rectangle.h"
#include "platform/util/XmlDocument.h"

namespace vovuvuzo {

class SubTexture;
class Texture;

// Cuts one texture into named regions, each a SubTexture that shares (does not own) the atlas
// texture. Regions come from atlas XML (every "SubTexture" child of the root, with "name", "x",
// "y", "width", "height", optional "frameX", "frameY", "frameWidth", "frameHeight" and "rotated";
// pixel values are divided by the texture's scale) or are added one by one. Every lookup of a
// name hands out the same sub-texture object. Held by std::shared_ptr.
class TextureAtlas {
public:
    // Stores the texture and, when an element is given, reads its regions.
    explicit TextureAtlas(std::shared_ptr<Texture> texture, platform::XmlElement atlasXml = {});
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;
    virtual ~TextureAtlas();

    // Disposes the atlas texture; the sub-textures share it and draw nothing afterwards.
    virtual void dispose();

    // The sub-texture stored under exactly that name, or null.
    std::shared_ptr<Texture> getTexture(std::string_view name) const;
    // Appends the sub-textures whose names begin with the prefix, in the order of getNames, and
    // returns the result.
    std::vector<std::shared_ptr<Texture>>& getTextures(std::string_view prefix,
                                                       std::vector<std::shared_ptr<Texture>>& result) const;
    std::vector<std::shared_ptr<Texture>> getTextures(std::string_view prefix = {}) const;
    // Appends the names that begin with the prefix, sorted without regard to letter case, and
    // returns the result.
    std::vector<std::string>& getNames(std::string_view prefix, std::vector<std::string>& result) const;
    std::vector<std::string> getNames(std::string_view prefix = {}) const;
    // The region (in points of the atlas texture) of the named entry, or null.
    const platform::Rectangle* getRegion(std::string_view name) const;
    // The trim frame of the named entry, or null when it has none or the name is unknown.
    const platform::Rectangle* getFrame(std::string_view name) const;
    // Whether the named region holds its picture turned by a quarter turn; false for unknown names.
    bool getRotation(std::string_view name) const;

    // Stores a new sub-texture under the name, replacing (not disposing) an earlier one.
    void addRegion(std::string_view name, const platform::Rectangle& region,
                   const platform::Rectangle* frame = nullptr, bool rotated = false);
    // Disposes and removes the named sub-texture, if there is one (the atlas texture stays).
    void removeRegion(std::string_view name);

    const std::shared_ptr<Texture>& texture() const noexcept { return mAtlasTexture; }

    // True when the text, lower-cased, is "true".
    static bool parseBool(std::string_view value) noexcept;

protected:
    void parseAtlasXml(const platform::XmlElement& atlasXml);

private:
    // The cached names in sorted order, rebuilt after a change.
    const std::vector<std::string>& sortedNames() const;

    std::shared_ptr<Texture> mAtlasTexture;
    std::map<std::string, std::shared_ptr<SubTexture>, std::less<>> mSubTextures;
    mutable std::optional<std::vector<std::string>> mSubTextureNames;
};

}  // namespace vovuvuzo
