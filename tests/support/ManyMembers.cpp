/*
 * Builds the expected names and values of a large object's members, then checks a read Value
 * against them member by member. The check covers each member's position, the value found by name
 * and the value stored beside the name.
 */
#include "support/ManyMembers.h"

#include <algorithm>

namespace testsupport {

std::string manyMemberName(std::size_t index) {
    return "m" + std::to_string(index);
}

std::vector<std::size_t> repeatedMembers(std::size_t count) {
    // For count 10 this gives {0, 5}: m0 and m5 are the ones expected to read "last".
    return {0, count / 2};
}

testing::AssertionResult holdsManyMembers(const platform::Value& object, std::size_t count) {
    if (!object.isObject()) return testing::AssertionFailure() << "not an object";
    const auto& properties = object.asObject().properties();
    // The size must equal count, so a repeated member counts once rather than being appended
    // again.
    if (properties.size() != count) return testing::AssertionFailure() << properties.size() << " members";
    const std::vector<std::size_t> repeated = repeatedMembers(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = manyMemberName(index);
        if (properties[index].first != name) {
            return testing::AssertionFailure() << "member " << index << " is " << properties[index].first;
        }
        const bool last = std::find(repeated.begin(), repeated.end(), index) != repeated.end();
        const platform::Value expected = last ? platform::Value("last") : platform::Value(index);
        // Both the lookup by name and the stored pair must hold the expected value.
        if (!(object[name] == expected) || !(properties[index].second == expected)) {
            return testing::AssertionFailure() << name << " holds " << object[name].toString();
        }
    }
    // The name one past the last, such as m10 for count 10, must read undefined.
    if (!object["m" + std::to_string(count)].isUndefined()) return testing::AssertionFailure() << "an extra member";
    return testing::AssertionSuccess();
}

}  // namespace testsupport
