#pragma once

#include <memory>
#include <string_view>

namespace platform {
class TextField;
}  // namespace platform

namespace diagnostics {

// Appends a line (a line break, then the message) to the on-screen log field and scrolls the field
// to its last line. Does nothing while no field is set: outside log mode the calls are silent.
void yxlog(std::string_view message);

// The on-screen log field that yxlog writes to; start-up sets it in log mode. The field is not
// kept alive by this: once it is gone, yxlog does nothing again.
void setYxlogField(const std::shared_ptr<platform::TextField>& field);

}  // namespace diagnostics
