#pragma once

#include <string>

namespace platform {

// A locale named by a language tag ("en-US", "zh-Hans-CN", "de"; "_" also separates subtags).
class LocaleID {
public:
    explicit LocaleID(std::string name) : mName(std::move(name)) {}

    const std::string& name() const noexcept { return mName; }

    // The tag's region subtag (two letters, in upper case, or three digits); for a tag without
    // one, the usual region of its language (en US, zh CN, ja JP, de DE, fr FR); else empty.
    std::string getRegion() const;

private:
    std::string mName;
};

}  // namespace platform
