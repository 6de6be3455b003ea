#pragma once

#include <string_view>

namespace vovuvuzo {

// Numeric properties read and written by name, which is how tweens animate an object. Each class
// answers the names it defines and hands every other name to its base class; this base knows none.
class NumberProperties {
public:
    NumberProperties() = default;
    NumberProperties(const NumberProperties&) = default;
    NumberProperties& operator=(const NumberProperties&) = default;
    virtual ~NumberProperties() = default;

    // Reads the property into `out`; false (and `out` untouched) when there is no such property.
    virtual bool getNumber(std::string_view, double&) const { return false; }
    // Writes the property; false when there is no such property.
    virtual bool setNumber(std::string_view, double) { return false; }

    bool hasNumber(std::string_view name) const {
        double ignored = 0.0;
        return getNumber(name, ignored);
    }
};

}  // namespace vovuvuzo
