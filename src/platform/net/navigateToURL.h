#pragma once

#include <string_view>

#include "platform/net/URLRequest.h"

namespace platform {

// Opens the request's address outside the application through the installed URLOpener. Only http
// and https addresses are opened; any other is traced and ignored. The window name is accepted
// and has no meaning here (every address opens in the desktop's own way). Main thread only.
void navigateToURL(const URLRequest& request, std::string_view window = {});

}  // namespace platform
