#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/assets/EmbeddedAssetBundle.h"
#include "platform/fs/File.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Value.h"

namespace vovuvuzo {

// One argument of AssetManager::enqueue: a URL or path text, a URL request, a file or folder, a
// bundle of embedded assets, a list of further sources, or any other value (which the manager
// logs and ignores; a text or array value counts as a text or a list).
class AssetSource {
public:
    using List = std::vector<AssetSource>;
    using Kind =
        std::variant<std::string, platform::URLRequest, platform::File, EmbeddedAssetBundle, List, platform::Value>;

    AssetSource(std::string url) : mKind(std::move(url)) {}
    AssetSource(std::string_view url) : mKind(std::string(url)) {}
    AssetSource(const char* url) : mKind(std::string(url)) {}
    AssetSource(platform::URLRequest request) : mKind(std::move(request)) {}
    AssetSource(platform::File file) : mKind(std::move(file)) {}
    AssetSource(EmbeddedAssetBundle bundle) : mKind(std::move(bundle)) {}
    AssetSource(List sources) : mKind(std::move(sources)) {}
    AssetSource(platform::Value value);

    const Kind& kind() const noexcept { return mKind; }

private:
    Kind mKind;
};

}  // namespace vovuvuzo
