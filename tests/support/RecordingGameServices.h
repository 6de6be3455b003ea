#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/headless/RecordingGameServices.h"

namespace testsupport {

// Header-only: the support library does not link the game. The recording services live with the
// headless run, which uses them too.
using RecordingGameServices = game::RecordingGameServices;

// Installs a recording fake for the scope and removes it afterwards.
class InstalledGameServices {
public:
    InstalledGameServices() : services(std::make_shared<RecordingGameServices>()) {
        game::GameServices::install(services);
    }
    ~InstalledGameServices() { game::GameServices::install(nullptr); }
    InstalledGameServices(const InstalledGameServices&) = delete;
    InstalledGameServices& operator=(const InstalledGameServices&) = delete;

    std::vector<std::string>& calls() const { return services->calls; }

    std::shared_ptr<RecordingGameServices> services;
};

}  // namespace testsupport
