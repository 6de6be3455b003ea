#pragma once

#include <string>
#include <vector>

#include "platform/net/URLOpener.h"

namespace game {

// The URL opener of a headless run: it launches nothing on the desktop and only keeps the
// addresses the game asked to open, for the run to print; an address is never said to fail.
// Main thread only.
class HeadlessURLOpener : public platform::URLOpener {
public:
    void open(const std::string& url, Failure onFailure) override;

    // The addresses asked for since the last call, in order.
    std::vector<std::string> takeOpened();

private:
    std::vector<std::string> mOpened;
};

}  // namespace game
