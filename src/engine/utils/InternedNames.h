#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vovuvuzo {

// Gives each distinct name of one kind a number and one stored copy, both kept for the process's
// life, so that code run for every quad compares numbers or addresses where the API speaks in
// names. Numbers count from 0 in the order names are first seen. Main thread only.
class InternedNames {
public:
    using Id = std::uint32_t;

    // Numbers the given names 0, 1, 2, ... in their order.
    InternedNames(std::initializer_list<std::string_view> first);
    InternedNames(const InternedNames&) = delete;
    InternedNames& operator=(const InternedNames&) = delete;

    // The name's number, given on first sight.
    Id idOf(std::string_view name);
    // The stored copy of a numbered name; the reference stays valid.
    const std::string& nameOf(Id id) const { return mNames[id]; }
    // The stored copy of the name, made on first sight.
    const std::string& intern(std::string_view name) { return nameOf(idOf(name)); }

private:
    std::deque<std::string> mNames;
    // Keys view the stored copies.
    std::unordered_map<std::string_view, Id> mIds;
};

}  // namespace vovuvuzo
