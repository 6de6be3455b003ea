#pragma once

#include <string>

namespace services {

// A rating back end: shows the store's product sheet for a store id.
class IFunction {
public:
    virtual ~IFunction() = default;

    virtual void showRatePanel(const std::string& appID, bool isShowAfterLoad) = 0;

protected:
    IFunction() = default;
    IFunction(const IFunction&) = default;
    IFunction& operator=(const IFunction&) = default;
};

}  // namespace services
