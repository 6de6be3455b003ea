#include "platform/fs/ExecutablePlace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/File.h"
#include "platform/util/Error.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::ExecutablePlace;

// A folder with the game in bin/ (executable) and its data beside it, a file of the same name that
// is not executable in plain/, a link to the game in links/, an "assets" folder of its own, and no
// process link.
class ExecutablePlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("bin/game", "#!/bin/sh\n");
        fs::permissions(folder.path() / "bin/game", fs::perms::owner_all);
        folder.write("plain/game", "not a program");
        fs::create_directories(folder.path() / "links");
        fs::create_symlink(folder.path() / "bin/game", folder.path() / "links/game");
        fs::create_directories(folder.path() / "bin/assets/data");
        fs::create_directories(folder.path() / "assets/data");
    }

    ExecutablePlace::Clues clues(const std::string& argument0, const std::string& searchPath,
                                 const fs::path& workingFolder) const {
        return {folder.path() / "no-proc/exe", argument0, searchPath, workingFolder};
    }

    const testsupport::TempFolder folder;
};

TEST_F(ExecutablePlaceTest, WithoutTheProcessLinkArgv0IsFoundAsTheShellFoundIt) {
    const fs::path game = fs::canonical(folder.path() / "bin/game");
    const std::string bin = folder.native("bin");
    const std::string plain = folder.native("plain");
    const struct {
        const char* name;
        ExecutablePlace::Clues clues;
        std::optional<fs::path> found;
    } cases[] = {
        {"an absolute path", clues(game.string(), "", ""), game},
        {"a path relative to the working folder", clues("bin/game", "", folder.path()), game},
        {"a relative path without a working folder (deleted)", clues("bin/game", bin, ""), std::nullopt},
        {"a bare name on the PATH", clues("game", "/nonexistent:" + bin, "/"), game},
        {"a bare name whose first match is not executable", clues("game", plain + ":" + bin, "/"), game},
        {"a bare name in a relative PATH folder", clues("game", "bin", folder.path()), game},
        {"a bare name in the working folder, an empty PATH entry",
         clues("game", ":/nonexistent", folder.path() / "bin"), game},
        {"a bare name that is not on the PATH", clues("game", plain + ":/nonexistent", folder.path() / "bin"),
         std::nullopt},
        {"a link to the game", clues(folder.native("links/game"), "", ""), game},
        {"a path to a file that is not executable", clues(folder.native("plain/game"), "", ""), std::nullopt},
        {"no argv[0]", clues("", bin, folder.path()), std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(ExecutablePlace::locate(each.clues), each.found) << each.name;
    }
}

TEST_F(ExecutablePlaceTest, TheProcessLinkComesFirst) {
    fs::create_directories(folder.path() / "proc");
    fs::create_symlink("/opt/elsewhere/game", folder.path() / "proc/exe");
    ExecutablePlace::Clues linked = clues(folder.native("bin/game"), "", folder.path());
    linked.processLink = folder.path() / "proc/exe";
    EXPECT_EQ(ExecutablePlace::locate(linked), fs::path("/opt/elsewhere/game"));
}

// Started in a working folder that was deleted since: the process has no working folder, which
// takes nothing from the kernel's link.
TEST_F(ExecutablePlaceTest, ADeletedWorkingFolderIsNoWorkingFolderAndTheProcessLinkStillTells) {
    const fs::path before = fs::current_path();
    fs::create_directories(folder.path() / "deleted");
    fs::current_path(folder.path() / "deleted");
    fs::remove(folder.path() / "deleted");
    const ExecutablePlace::Clues clues = ExecutablePlace::cluesOfThisProcess("bin/game");
    fs::current_path(before);
    EXPECT_TRUE(clues.workingFolder.empty()) << clues.workingFolder;
    EXPECT_EQ(ExecutablePlace::locate(clues), fs::read_symlink("/proc/self/exe"));
}

// An executable whose place is not known looks for its data nowhere: not in the working folder's
// "assets", which a source checkout has too.
TEST_F(ExecutablePlaceTest, WithoutAPlaceTheDataIsMissingWhateverTheWorkingFolderHolds) {
    ExecutablePlace::remember(clues("game", "/nonexistent", folder.path()));
    try {
        platform::File::checkApplicationDirectory();
        ADD_FAILURE() << "the working folder's assets were taken for the game's data";
    } catch (const platform::Error& error) {
        EXPECT_NE(error.message().find("the executable's place is not known"), std::string::npos) << error.message();
    }
    ExecutablePlace::remember(clues(folder.native("bin/game"), "", ""));
    EXPECT_EQ(platform::File::applicationDirectory().nativePath(), folder.native("bin/assets"))
        << "the data beside the executable found from argv[0]";
    ExecutablePlace::remember(ExecutablePlace::cluesOfThisProcess(""));
}

}  // namespace
