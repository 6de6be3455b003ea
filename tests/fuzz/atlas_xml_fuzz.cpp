// Feeds arbitrary bytes as atlas XML. The first byte picks the texture scale; the rest is the
// document. Whatever the input, parsing either fails with a platform::Error or gives an atlas
// whose sorted names all resolve to sub-textures, and prefix lookups agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTexture.h"
#include "engine/textures/TextureAtlas.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"

using fuzzsupport::FuzzTexture;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        platform::Trace::setSink([](std::string_view) {});
        return true;
    }();
    (void)silenced;
    if (size == 0) return 0;

    const double scale = 0.5 + (data[0] % 8) * 0.5;
    std::unique_ptr<platform::XmlDocument> document;
    try {
        document = std::make_unique<platform::XmlDocument>(platform::XmlDocument::parse(std::span(data + 1, size - 1)));
    } catch (const platform::Error&) {
        return 0;
    }

    vovuvuzo::TextureAtlas atlas(std::make_shared<FuzzTexture>(scale), document->root());
    const std::vector<std::string> names = atlas.getNames();
    if (atlas.getTextures().size() != names.size()) std::abort();
    for (const std::string& name : names) {
        if (!atlas.getTexture(name) || !atlas.getRegion(name)) std::abort();
        const std::string prefix = name.substr(0, name.size() / 2);
        if (atlas.getNames(prefix).size() != atlas.getTextures(prefix).size()) std::abort();
    }
    if (!names.empty()) {
        atlas.removeRegion(names.front());
        if (atlas.getTexture(names.front()) || atlas.getNames().size() + 1 != names.size()) std::abort();
    }
    return 0;
}
