#pragma once

#include <string>
#include <vector>

#include "engine/textures/EmbeddedAsset.h"

namespace vovuvuzo {

// A named group of compiled-in assets, standing in for a class whose static members are embedded
// asset types: the asset manager enqueues the constants, then the variables, each under its
// member name.
class EmbeddedAssetBundle {
public:
    struct Member {
        std::string name;
        EmbeddedAsset asset;
    };

    // className is the bundle's qualified name ("package::Class") shown in the log.
    explicit EmbeddedAssetBundle(std::string className, std::vector<Member> constants = {},
                                 std::vector<Member> variables = {});

    const std::string& className() const noexcept { return mClassName; }
    const std::vector<Member>& constants() const noexcept { return mConstants; }
    const std::vector<Member>& variables() const noexcept { return mVariables; }

private:
    std::string mClassName;
    std::vector<Member> mConstants;
    std::vector<Member> mVariables;
};

}  // namespace vovuvuzo
