// The game in a window as its executable plays it, with a game controller plugged in: SDL's virtual
// joystick, plugged in before the window opens, for the paused window's benchmark, which cannot
// plug a controller into the game's own process. It plays on the window device with the build's
// asset pack, its records where the environment puts them, and ends as the game does on SIGTERM.
//
// qm_game_with_controller
#include <exception>
#include <iostream>

#include "game/app/GameWindow.h"
#include "game/app/LaunchOptions.h"
#include "platform/app/TerminationSignals.h"
#include "platform/fs/File.h"
#include "platform/system/DeviceProfile.h"
#include "support/VirtualController.h"

int main() {
    platform::TerminationSignals::install();
    platform::File::setApplicationDirectory(QM_ASSET_PACK_DIR);
    const platform::DeviceProfile profile = platform::DeviceProfile::named(game::LaunchOptions::WINDOW_DEVICE);
    profile.apply();
    try {
        const testsupport::VirtualController controller;
        game::GameWindow window(profile);
        window.run();
    } catch (const std::exception& error) {
        std::cerr << "qm_game_with_controller: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
