/*
 * Turns the program's arguments into LaunchOptions and builds the --help text. parse walks the
 * arguments once, taking each option's value through valueOf, which advances the shared index past
 * it, and parseSeed for --seed. After the walk it fills in the default device and then checks the
 * combinations, except when --help or --version was asked for. usage takes its limits from
 * HeadlessScript's frame and file-size constants and names HeadlessGame's storage folder, so the
 * text follows those values.
 */
#include "game/app/LaunchOptions.h"

#include <charconv>

#include "game/headless/HeadlessGame.h"
#include "game/headless/HeadlessScript.h"
#include "platform/util/Error.h"
#include "platform/util/PrintableText.h"

namespace game {

namespace {

// Returns the argument after the option and moves index onto it, so the caller's loop increment
// then steps past the value. It throws when the option is last: with arguments [--seed] and index
// 0 it fails, because 1 >= 1.
std::string_view valueOf(std::span<const std::string_view> arguments, std::size_t& index) {
    const std::string_view option = arguments[index];
    if (index + 1 >= arguments.size()) throw platform::ArgumentError(std::string(option) + " needs a value");
    return arguments[++index];
}

// Accepts only decimal digits filling the whole text. from_chars on an unsigned type refuses a
// sign or leading space, the end check refuses trailing characters such as 12x, and a value past
// the uint64 range yields an error code, so each of these throws.
std::uint64_t parseSeed(std::string_view text) {
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw platform::ArgumentError("--seed takes a whole number from 0 up, not " +
                                      platform::PrintableText::quoted(text));
    }
    return seed;
}

}  // namespace

LaunchOptions LaunchOptions::parse(std::span<const std::string_view> arguments) {
    LaunchOptions options;
    // A repeated option overwrites the earlier one, since each branch just assigns.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view option = arguments[index];
        // Both -h and --help set the same flag; no other option has a short form.
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--fullscreen") {
            options.fullScreen = true;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--device") {
            // The device name is checked as soon as it is read, so a bad name fails even when
            // --help follows it.
            options.device = valueOf(arguments, index);
            if (options.device != "iphone" && options.device != "ipad" && options.device != "desktop") {
                throw platform::ArgumentError("--device is iphone, ipad or desktop, not " +
                                              platform::PrintableText::quoted(options.device));
            }
        } else if (option == "--script") {
            options.script = valueOf(arguments, index);
        } else if (option == "--seed") {
            // Without --seed the optional stays empty.
            options.seed = parseSeed(valueOf(arguments, index));
        } else if (option == "--screenshot-dir") {
            options.screenshotDir = valueOf(arguments, index);
        } else {
            // Anything not matched, including a stray positional argument, is an error.
            throw platform::ArgumentError("unknown option " + platform::PrintableText::quoted(option));
        }
    }
    // The default device is filled in after the whole walk, so it depends on --headless wherever
    // that appears: --headless alone yields iphone, and no options yield desktop.
    if (options.device.empty()) options.device = options.headless ? HEADLESS_DEVICE : WINDOW_DEVICE;
    // With --help or --version the combination checks are skipped, so --help --headless without a
    // script returns options rather than throwing.
    if (options.help || options.version) return options;
    // These two checks require --headless and --script together, in either order on the command
    // line.
    if (options.headless && options.script.empty()) throw platform::ArgumentError("--headless needs --script FILE");
    if (!options.headless && !options.script.empty()) throw platform::ArgumentError("--script needs --headless");
    if (options.headless && options.fullScreen) {
        throw platform::ArgumentError("--fullscreen needs a window, not --headless");
    }
    return options;
}

std::string LaunchOptions::usage() {
    const std::string frameLimit = std::to_string(HeadlessScript::FRAME_LIMIT);
    // Shifting MAX_FILE_BYTES right by 20 gives whole mebibytes, rounding down: 8388608 bytes
    // gives 8 MiB, and a limit below 1 MiB would print 0 MiB.
    const std::string maxFileSize = std::to_string(HeadlessScript::MAX_FILE_BYTES >> 20) + " MiB";
    // The text joins literal pieces with the three computed strings, so the storage folder,
    // file-size limit and frame limit it shows are read from the constants the headless code uses.
    return "Usage: quartzmeadow [--device iphone|ipad|desktop] [--fullscreen] [--headless --script FILE]\n"
           "                    [--seed N] [--screenshot-dir DIR] [--help] [--version]\n"
           "\n"
           "Without --headless the game opens a window showing the device's screen scaled to fit the\n"
           "desktop; the mouse acts as a finger. Up and Down (or W and S) held steer as the arrows do\n"
           "(the one pressed last, while both are held), Enter or Space presses the start or restart\n"
           "button, Escape or P pauses a run and Escape, P, Enter or Space resumes it. A game\n"
           "controller's D-pad or left stick steers, its south button is Enter, Back or Guide is\n"
           "Escape, and Start pauses a run and resumes it (on the title and the end panel it is Enter).\n"
           "Once the end panel shows its buttons, its leaderboard button, L or a controller's north\n"
           "button opens the leaderboard; Escape or P, a controller's Back or Guide, a click outside\n"
           "its card or its close button closes it (on iphone and ipad, its page's Done button).\n"
           "In a window the game steps 60 times a second of real time, its frames in step with the\n"
           "display where it grants vertical sync; QUARTZMEADOW_VSYNC=off turns that off (on or off\n"
           "in any letter case; empty counts as unset; any other value is named on standard error\n"
           "and leaves it on).\n"
           "\n"
           "  --device NAME          the device to stand in for: desktop (750 x 1334, without ads; its\n"
           "                         leaderboard shows this computer's ten best runs, its rate button\n"
           "                         opens appstream://com.vorn.quartzmeadow in the software centre;\n"
           "                         the default in a window), iphone\n"
           "                         (750 x 1334, the default with --headless) or ipad (1536 x 2048),\n"
           "                         both with placeholder ads, the store page and a local leaderboard\n"
           "  --fullscreen           start in full screen; F11 or Alt+Enter toggles full screen in the\n"
           "                         window\n"
           "  --headless             run the whole game without a window, from the launch through the\n"
           "                         title panel, runs and the end panel, on a virtual clock in fixed\n"
           "                         1/60 s steps; its records (and settings.json) are kept in\n"
           "                         " + HeadlessGame::STORAGE_FOLDER + " beside the window's folder under\n"
           "                         $XDG_DATA_HOME (else ~/.local/share), dated by the real calendar;\n"
           "                         a web address the game opens is printed as \"frame <n> open <url>\"\n"
           "                         and not opened\n"
           "  --script FILE          the actions of a headless run, one a line, in a regular file of at\n"
           "                         most " + maxFileSize + " (a folder, device, pipe or larger file is refused):\n"
           "                           <frame> press up|down      <frame> release up|down\n"
           "                           <frame> tap <name>         <frame> screenshot <file.png>\n"
           "                           <frame> keydown <key>      <frame> keyup <key>\n"
           "                           <frame> stop\n"
           "                         frames count from the launch (the run's \"ready\" line gives the\n"
           "                         frame the title panel shows on); a tap names a button (or any\n"
           "                         object) on screen as the layout boards name it, such as\n"
           "                         btn_start, btn_restart or btn_back; a key is up, down, w, s,\n"
           "                         enter, space, escape, p or l; a screenshot is a PNG of the\n"
           "                         device's size showing the screen after its frame; blank lines\n"
           "                         and lines starting with # are skipped; a bad line is reported\n"
           "                         with its number and the run does not start; a tap on something\n"
           "                         not on screen ends the run with an error; the run prints what\n"
           "                         happened, one \"frame <n> ...\" line each; frames go up to " + frameLimit + ",\n"
           "                         and a script without a stop is refused, as its run could never end\n"
           "  --seed N               seed the game's random streams with N (1 by default under\n"
           "                         --headless), so a run can be replayed; a new player id is\n"
           "                         never derived from it\n"
           "  --screenshot-dir DIR   where relative screenshot paths of a script are written\n"
           "  --help                 show this text\n"
           "  --version              print the game's name and version\n";
}

}  // namespace game
