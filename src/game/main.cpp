// The game's executable: parses the command line, then runs the game in a window of the chosen
// device (the default) or headless on the manual clock with a script.
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/app/Constants.h"
#include "game/app/GameWindow.h"
#include "game/app/LaunchOptions.h"
#include "game/headless/HeadlessGame.h"
#include "game/headless/HeadlessScript.h"
#include "platform/app/ProcessHeapPolicy.h"
#include "platform/app/TerminationSignals.h"
#include "platform/fs/ExecutablePlace.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderLock.h"
#include "platform/gpu/SoftwareGlDriver.h"
#include "platform/stage/WindowDisplay.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "platform/util/PrintableText.h"
#include "platform/util/RandomSource.h"
#include "services/save/StorageLeftovers.h"

namespace {

// Says why the game ends, as the first reason said (a signal that comes after it says nothing more),
// and gives the status it ends with.
int endSaying(const std::string& text, int status) {
    platform::TerminationSignals::sayEnding(text, status);
    return status;
}

// Plays the game while this process holds the lock of the storage folder, so that no two copies
// of the game work on the same records: another copy holding it ends this one at once, before
// any file is read or written. A folder that cannot be locked at all (a file system without
// locks) is said and the game plays unlocked; a folder locked without its lock file (a read-only
// one) is said too. What killed writes left in the folder goes first.
int playWithStorageLocked(const std::function<int()>& play) {
    const platform::File folder = platform::File::applicationStorageDirectory();
    std::optional<platform::FolderLock> lock;
    try {
        lock.emplace(folder);
    } catch (const platform::Error& error) {
        std::cerr << "quartzmeadow: the records are not locked: " << platform::PrintableText::escaped(error.message())
                  << "\n";
    }
    if (lock && !lock->held()) {
        return endSaying("Quartz Meadow is already running with the records in " +
                             platform::PrintableText::escaped(folder.nativePath()) + "\n",
                         1);
    }
    if (lock && !lock->lockFileFailure().empty()) {
        std::cerr << "quartzmeadow: the records folder " << platform::PrintableText::escaped(folder.nativePath())
                  << " is locked, but its "
                  << platform::FolderLock::FILE_NAME << " file cannot be opened for writing: " << lock->lockFileFailure()
                  << "\n";
    }
    services::StorageLeftovers::remove(lock.has_value());
    return play();
}

// The game in a window until the window is closed. Without a display that shows the window, it
// says so and ends before the records are touched.
int runWindow(const platform::DeviceProfile& profile, bool fullScreen) {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build ends with a leak check, which the driver unloaded with the window would fail.
    platform::SoftwareGlDriver::keepLoaded();
#endif
    std::optional<platform::WindowDisplay> display;
    try {
        display.emplace();
    } catch (const platform::Error& error) {
        return endSaying("quartzmeadow: " + error.message() + "\n", 1);
    }
    return playWithStorageLocked([&profile, fullScreen] {
        game::GameWindow window(profile, fullScreen);
        window.run();
        return 0;
    });
}

// The script's actions, relative screenshot files placed in `screenshotDir`, or in the current
// directory without one.
game::HeadlessScript placeScreenshots(const game::HeadlessScript& script, const std::string& screenshotDir) {
    const std::filesystem::path folder = std::filesystem::absolute(screenshotDir.empty() ? "." : screenshotDir);
    std::vector<game::HeadlessScript::Action> placed = script.actions();
    for (auto& action : placed) {
        if (action.kind == game::HeadlessScript::Kind::Screenshot) {
            action.argument = (folder / action.argument).lexically_normal().string();
        }
    }
    return game::HeadlessScript(std::move(placed), script.source());
}

// Makes the folders that the script's screenshots go to, when missing; an ArgumentError naming
// the script's line and the screenshot when one cannot be made.
void makeScreenshotFolders(const game::HeadlessScript& script) {
    for (const auto& action : script.actions()) {
        if (action.kind != game::HeadlessScript::Kind::Screenshot) continue;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(action.argument).parent_path(), error);
        if (error) {
            throw platform::ArgumentError(script.errorAt(
                action, "frame " + std::to_string(action.frame) + ": the screenshot " +
                            platform::PrintableText::quoted(action.argument) + ": its folder cannot be made: " +
                            error.message()));
        }
    }
}

// Says why the script cannot run; the exit status of a refused script.
int refuseScript(const platform::Error& error) { return endSaying("quartzmeadow: " + error.message() + "\n", 2); }

// The script read and checked before anything runs; an error names the file and the line.
game::HeadlessScript readScript(const game::LaunchOptions& options) {
    return placeScreenshots(game::HeadlessScript::read(options.script), options.screenshotDir);
}

// The whole game without a window on the manual clock, playing the script, with records of its own
// beside the window's. Prints what the run traced; a touch on something not on screen, a broken
// invariant or the frame limit reached without "stop" ends it with a non-zero status. A launch
// that was given its spawn time also reports, on the standard error, the milliseconds from the
// spawn to the title panel's first frame.
int runHeadless(const game::LaunchOptions& options) {
    game::HeadlessScript script;
    try {
        script = readScript(options);
    } catch (const platform::Error& error) {
        return refuseScript(error);
    }
    platform::File::setApplicationStorageDirectory(game::HeadlessGame::STORAGE_FOLDER);
    game::HeadlessGame::Options gameOptions;
    gameOptions.device = options.device;
    gameOptions.seed = options.seed.value_or(gameOptions.seed);
    return playWithStorageLocked([&gameOptions, &script] {
        try {
            makeScreenshotFolders(script);
        } catch (const platform::Error& error) {
            return refuseScript(error);
        }
        game::HeadlessGame game(gameOptions);
        platform::TerminationSignals::waitFor("a headless run was playing");
        const game::HeadlessGame::Result result = game.run(script);
        for (const std::string& line : result.lines) std::cout << platform::PrintableText::escaped(line) << "\n";
        std::cout << "frames: " << result.frames << "\n";
        if (result.launchToTitleMs) std::cerr << "launch_to_title_ms: " << *result.launchToTitleMs << "\n";
        if (result.failure) return endSaying("quartzmeadow: " + *result.failure + "\n", 1);
        return 0;
    });
}

}  // namespace

int main(int argc, char** argv) {
    platform::TerminationSignals::install();
    platform::ExecutablePlace::remember(platform::ExecutablePlace::cluesOfThisProcess(argc > 0 ? argv[0] : ""));
    platform::ProcessHeapPolicy::useOneGlibcHeapInHugePages();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    game::LaunchOptions options;
    try {
        options = game::LaunchOptions::parse(arguments);
    } catch (const platform::Error& error) {
        return endSaying("quartzmeadow: " + error.message() + "\n\n" + game::LaunchOptions::usage(), 2);
    }
    if (options.help) {
        std::cout << game::LaunchOptions::usage();
        return 0;
    }
    if (options.version) {
        std::cout << "quartzmeadow " << config::Constants::VERSION << "\n";
        return 0;
    }
    // Without its data the game cannot start; it says where it looked before any record is touched.
    try {
        platform::File::checkApplicationDirectory();
    } catch (const platform::Error& error) {
        return endSaying("quartzmeadow: " + platform::PrintableText::escaped(error.message()) + "\n", 1);
    }
    if (options.seed) platform::RandomSource::shared().reseed(*options.seed);
    const platform::DeviceProfile profile = platform::DeviceProfile::named(options.device);
    profile.apply();
    try {
        return options.headless ? runHeadless(options) : runWindow(profile, options.fullScreen);
    } catch (const std::exception& error) {
        return endSaying("quartzmeadow: " + platform::PrintableText::escaped(error.what()) + "\n", 1);
    }
}
