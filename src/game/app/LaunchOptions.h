#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game {

// The command line of the game:
//   quartzmeadow [--device iphone|ipad|desktop] [--fullscreen] [--headless --script FILE] [--seed N]
//                [--screenshot-dir DIR] [--help] [--version]
// A window by default, full screen with --fullscreen; --headless runs the whole game with a script
// without a window, on the manual clock.
class LaunchOptions {
public:
    // The device of a window without --device: the desktop runtime, which shows no ads and no store
    // rating, as a player on a Linux desktop expects.
    static constexpr const char* WINDOW_DEVICE = "desktop";
    // The device of a headless run without --device: the iPhone, the game's target, whose stand-in
    // services the runs exercise; scripts and their replays made before keep playing the same.
    static constexpr const char* HEADLESS_DEVICE = "iphone";

    // The --device given, else WINDOW_DEVICE or HEADLESS_DEVICE.
    std::string device;
    bool fullScreen = false;
    bool headless = false;
    std::string script;
    std::optional<std::uint64_t> seed;
    std::string screenshotDir;
    bool help = false;
    bool version = false;

    // The options of the arguments after the program's name; platform::ArgumentError with a
    // message for the user on an unknown option, a missing or bad value (either quoted, see
    // platform::PrintableText), --headless without a script (and a script without --headless), or
    // --fullscreen with --headless.
    static LaunchOptions parse(std::span<const std::string_view> arguments);

    // What --help prints.
    static std::string usage();
};

}  // namespace game
