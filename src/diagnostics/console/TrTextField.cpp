/*
 * Raises CHANGE after the base append, so that listeners of CHANGE also hear text appended by
 * code.
 */
#include "diagnostics/console/TrTextField.h"

#include "platform/util/NativeEvent.h"

namespace diagnostics {

void TrTextField::appendText(std::string_view text) {
    platform::TextField::appendText(text);
    platform::NativeEvent changed(CHANGE);
    dispatchEvent(changed);
}

}  // namespace diagnostics
