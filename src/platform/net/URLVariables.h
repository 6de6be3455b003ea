#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Name and value pairs for the body of a form POST, kept in the order they were first set.
// toString() writes them as UTF-8 "application/x-www-form-urlencoded" text that any form decoder
// reads back: letters, digits and "*-._" stay as they are, every other byte (space included)
// becomes "%XX", pairs are joined by "&".
class URLVariables {
public:
    using Pair = std::pair<std::string, std::string>;

    URLVariables() = default;

    // Stores `value` under `name`: a name already set keeps its place and takes the new value.
    void set(std::string_view name, std::string value);
    // The value stored under `name`, null when it is not set.
    const std::string* get(std::string_view name) const noexcept;
    void clear() noexcept { mPairs.clear(); }
    bool empty() const noexcept { return mPairs.empty(); }
    const std::vector<Pair>& pairs() const noexcept { return mPairs; }

    std::string toString() const;

private:
    std::vector<Pair> mPairs;
};

}  // namespace platform
