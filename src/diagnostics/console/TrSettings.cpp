/*
 * Creates the one TrSettings lazily, letting only getInstance pass the constructor's check.
 */
#include "diagnostics/console/TrSettings.h"

#include "diagnostics/console/TrTextField.h"
#include "platform/util/Error.h"

namespace diagnostics {

bool TrSettings::allowInstantiation = false;

TrSettings& TrSettings::getInstance() {
    static const std::unique_ptr<TrSettings> instance = [] {
        // The flag is set only around this construction.
        allowInstantiation = true;
        auto made = std::make_unique<TrSettings>();
        allowInstantiation = false;
        return made;
    }();
    return *instance;
}

TrSettings::TrSettings() {
    if (!allowInstantiation) throw platform::Error("Error: Instantiation failed: Use TrSettings.getInstance() instead.");
}

}  // namespace diagnostics
