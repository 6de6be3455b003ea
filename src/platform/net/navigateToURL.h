#pragma once

#include <string_view>

#include "platform/net/URLOpener.h"
#include "platform/net/URLRequest.h"

namespace platform {

// Opens the request's address outside the application through the installed URLOpener. Only http
// and https addresses are opened; any other is traced and ignored. The window name is accepted
// and has no meaning here (every address opens in the desktop's own way). `onFailure` (may be
// empty) is called on a later turn of the main loop when the address is not opened: not http or
// https, or the opener failed (URLOpener). Main thread only.
void navigateToURL(const URLRequest& request, std::string_view window = {}, URLOpener::Failure onFailure = {});

}  // namespace platform
