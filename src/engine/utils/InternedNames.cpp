/*
 * Numbers names on first sight with the count of names stored so far.
 */
#include "engine/utils/InternedNames.h"

namespace vovuvuzo {

InternedNames::InternedNames(std::initializer_list<std::string_view> first) {
    for (const std::string_view name : first) idOf(name);
}

InternedNames::Id InternedNames::idOf(std::string_view name) {
    const auto found = mIds.find(name);
    if (found != mIds.end()) return found->second;
    const auto id = static_cast<Id>(mNames.size());
    // A deque never moves stored strings as it grows, so the keys that view them stay valid.
    mIds.emplace(mNames.emplace_back(name), id);
    return id;
}

}  // namespace vovuvuzo
