#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable for the scope (a null value unsets it), restoring the previous
// value, or its absence, afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : mName(name) {
        if (const char* previous = std::getenv(name)) mPrevious = previous;
        assign(value);
    }
    ~ScopedEnvironment() { assign(mPrevious ? mPrevious->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void assign(const char* value) const {
        if (value) {
            ::setenv(mName.c_str(), value, 1);
        } else {
            ::unsetenv(mName.c_str());
        }
    }

    std::string mName;
    std::optional<std::string> mPrevious;
};

}  // namespace testsupport
