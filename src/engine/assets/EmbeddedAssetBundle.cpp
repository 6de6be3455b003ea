/*
 * Constructs a bundle by taking ownership of its name and its lists of constant and variable
 * members; either list may be empty.
 */
#include "engine/assets/EmbeddedAssetBundle.h"

#include <utility>

namespace vovuvuzo {

EmbeddedAssetBundle::EmbeddedAssetBundle(std::string className, std::vector<Member> constants,
                                         std::vector<Member> variables)
    : mClassName(std::move(className)), mConstants(std::move(constants)), mVariables(std::move(variables)) {}

}  // namespace vovuvuzo
