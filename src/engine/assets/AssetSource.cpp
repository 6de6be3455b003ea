/*
 * Converts a generic value into a source: text becomes a URL text, an array becomes a list
 * converted element by element, and anything else stays a value.
 */
#include "engine/assets/AssetSource.h"

#include <utility>

namespace vovuvuzo {

AssetSource::AssetSource(platform::Value value) : mKind(std::string()) {
    if (value.isString()) {
        mKind = value.asString();
    } else if (value.isArray()) {
        List sources;
        for (const platform::Value& element : value.asArray()) sources.emplace_back(element);
        mKind = std::move(sources);
    } else {
        mKind = std::move(value);
    }
}

}  // namespace vovuvuzo
