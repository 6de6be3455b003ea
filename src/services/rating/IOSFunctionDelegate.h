#pragma once

#include <memory>
#include <string>

#include "platform/util/NativeEventDispatcher.h"
#include "services/rating/IFunction.h"

namespace services {

class IOSFunction;

// The rating back end over the rating extension's wrapper, which it creates and initialises when
// made.
class IOSFunctionDelegate : public platform::NativeEventDispatcher, public IFunction {
public:
    IOSFunctionDelegate();

    void showRatePanel(const std::string& appID, bool isShowAfterLoad) override;

    // The wrapper.
    const std::shared_ptr<IOSFunction>& aneIos() const noexcept { return ane_ios; }

private:
    // The wrapper's log lines are not shown anywhere.
    void handle_log() {}

    std::shared_ptr<IOSFunction> ane_ios;
};

}  // namespace services
