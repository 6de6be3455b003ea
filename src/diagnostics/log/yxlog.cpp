/*
 * Holds the log field as a weak pointer in function-local storage; each yxlog call locks it,
 * appends and scrolls, so a destroyed field is simply skipped.
 */
#include "diagnostics/log/yxlog.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/display/TextField.h"

namespace diagnostics {

namespace {

std::weak_ptr<platform::TextField>& logField() {
    static std::weak_ptr<platform::TextField> field;
    return field;
}

}  // namespace

void yxlog(std::string_view message) {
    const std::shared_ptr<platform::TextField> field = logField().lock();
    if (!field) return;
    field->appendText("\n" + std::string(message));
    // The largest 32-bit value is used as the scroll position so that the field goes to its bottom
    // whatever its line count.
    field->setScrollV(std::numeric_limits<std::int32_t>::max());
}

void setYxlogField(const std::shared_ptr<platform::TextField>& field) { logField() = field; }

}  // namespace diagnostics
