// The game's executable: parses the command line, then runs the game in a window of the chosen
// device (the default) or headless on the manual clock with a script.
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "game/app/LaunchOptions.h"
#include "game/app/OpenGame.h"
#include "platform/app/RunLoop.h"
#include "platform/media/SdlAudioOutput.h"
#include "platform/stage/SdlStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "platform/util/RandomSource.h"

namespace {

// The game in a window: the device screen scaled to fit the desktop, sound through the sound card.
int runWindow(const platform::DeviceProfile& profile) {
    const auto stage = std::make_shared<platform::SdlStage>(profile);
    const platform::SdlAudioOutput audio;
    const auto game = std::make_shared<game::OpenGame>(stage);
    stage->addChild(game);
    platform::RunLoop loop(stage);
    loop.run();
    game->engine()->dispose();
    stage->removeChild(game.get());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    game::LaunchOptions options;
    try {
        options = game::LaunchOptions::parse(arguments);
    } catch (const platform::Error& error) {
        std::cerr << "quartzmeadow: " << error.message() << "\n\n" << game::LaunchOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << game::LaunchOptions::usage();
        return 0;
    }
    if (options.headless) {
        std::cerr << "quartzmeadow: headless runs are not available in this build yet\n";
        return 2;
    }
    if (options.seed) platform::RandomSource::shared().reseed(*options.seed);
    const platform::DeviceProfile profile = platform::DeviceProfile::named(options.device);
    profile.apply();
    try {
        return runWindow(profile);
    } catch (const std::exception& error) {
        std::cerr << "quartzmeadow: " << error.what() << "\n";
        return 1;
    }
}
