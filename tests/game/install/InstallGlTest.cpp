// The game as `cmake --install` lays it out: every file where desktops look for it, checked by the
// desktop's own validators, and the installed game playing as the build tree's does, from any
// working folder and from a prefix moved elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/app/Constants.h"
#include "support/AssetPack.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The application id and the two install folders come from the build's definitions; BIN_DIR and
// DATA_DIR are used below as paths relative to an installation's root, so they must match what
// filesUnder lists.
const std::string APPLICATION_ID = QM_APPLICATION_ID;
const fs::path BIN_DIR = QM_INSTALL_BINDIR;
const fs::path DATA_DIR = QM_INSTALL_DATADIR;

// Lists every entry below root that is not a folder, as a path relative to root, and sorts the
// list so two listings compare equal whatever order the directory walk yields. A root that does
// not exist gives an empty list instead of throwing.
std::vector<fs::path> filesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Only folders are skipped, so the empty folders left once the manifest's files are
        // removed still give an empty listing.
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the whole file as raw bytes. A file that cannot be opened reads as an empty string, so
// callers compare contents without checking first that the file exists.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits with getline, so a trailing newline adds no empty last line and an empty text gives no
// lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The build installed with `cmake --install` at `prefix`, below DESTDIR `destdir` unless empty.
struct Installation {
    fs::path root;  // where the prefix's files are
    // The lines of the build tree's install_manifest.txt, read right after this install; each
    // install rewrites that file, so it must be read before the next install runs.
    std::vector<std::string> manifest;
    // The cmake run itself, kept so SetUp and the tests can check its exit status and print its
    // output.
    testsupport::ChildProcess install;
};

// Runs cmake --install on the build folder with the given prefix, and passes DESTDIR through the
// environment only when one is given. For example, destdir <folder>/destdir with prefix /usr gives
// the root <folder>/destdir/usr. The manifest is read whether or not the install succeeded.
Installation installBuild(const testsupport::TempFolder& folder, const std::string& prefix, const std::string& destdir) {
    std::vector<std::string> environment;
    if (!destdir.empty()) environment.push_back("DESTDIR=" + destdir);
    Installation installation;
    // Joined as strings because prefix is absolute, and operator/ with an absolute right side
    // would drop destdir entirely.
    installation.root = destdir.empty() ? fs::path(prefix) : fs::path(destdir + prefix);
    installation.install = testsupport::ChildProcess::run({QM_CMAKE_COMMAND, "--install", QM_BUILD_DIR, "--prefix", prefix},
                                                          folder.native("install.txt"), environment);
    installation.manifest = linesOf(contentOf(fs::path(QM_BUILD_DIR) / "install_manifest.txt"));
    return installation;
}

// A program of the system, found on the PATH, run to its end.
testsupport::ChildProcess runTool(const testsupport::TempFolder& folder, const std::vector<std::string>& arguments) {
    // The shell's exec "$@" finds the tool on PATH and replaces the shell with it. The "sh" fills
    // $0, so the arguments that follow become $1 onward exactly as given, with no quoting or
    // splitting. A missing tool makes exec fail with a nonzero status.
    std::vector<std::string> command{"/bin/sh", "-c", "exec \"$@\"", "sh"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::ChildProcess::run(command, folder.native("tool.txt"));
}

// The game at `executable` run in the folder `workingFolder` with its records under `dataHome`.
testsupport::ChildProcess runGame(const testsupport::TempFolder& folder, const fs::path& executable,
                                  const fs::path& workingFolder, const fs::path& dataHome,
                                  const std::vector<std::string>& arguments) {
    // The shell changes into workingFolder ($1), shifts it off and execs the executable with the
    // remaining arguments, so the game starts in that folder. If cd fails, && stops before the
    // game runs.
    std::vector<std::string> command{"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", workingFolder.string(),
                                     executable.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Each run points XDG_DATA_HOME at its own folder, so its records stay out of the user's and a
    // test can list what the run wrote there.
    fs::create_directories(dataHome);
    return testsupport::ChildProcess::run(command, folder.native("game.txt"), {"XDG_DATA_HOME=" + dataHome.string()});
}

// What the game itself printed: its lines up to its last, "frames: <n>", without the report that a
// sanitizer may add as the process ends (its counts differ from run to run).
std::string gameOutput(const std::string& output) {
    // Finds the first line, after a newline, that begins with "frames: " and cuts just after that
    // line's newline. For example, "a\nframes: 9\nreport\n" becomes "a\nframes: 9\n". Without such
    // a line, or without a newline after it, the output is returned whole.
    const std::size_t lastLine = output.find("\nframes: ");
    const std::size_t end = lastLine == std::string::npos ? std::string::npos : output.find('\n', lastLine + 1);
    return end == std::string::npos ? output : output.substr(0, end + 1);
}

// The installs of the suite: under DESTDIR with the prefix /usr, as a package makes it, and at a
// prefix of the test's own.
class Install : public ::testing::Test {
protected:
    // Both installs run once and are shared by every test. They live on the heap from the first
    // test to TearDownTestSuite. The prefixed install lands in the suite's folder as "prefix",
    // which the moved-prefix test renames; no other test reads sPrefixed->root.
    static void SetUpTestSuite() {
        sFolder = new testsupport::TempFolder();
        sPackaged = new Installation(installBuild(*sFolder, "/usr", sFolder->native("destdir")));
        sPrefixed = new Installation(installBuild(*sFolder, sFolder->native("prefix"), ""));
    }
    // The installations are deleted before the folder whose paths they hold.
    static void TearDownTestSuite() {
        delete sPrefixed;
        delete sPackaged;
        delete sFolder;
    }
    // A failed install stops each test here with cmake's output, instead of letting every check
    // below fail on missing files.
    void SetUp() override {
        ASSERT_EQ(sPackaged->install.exitStatus, 0) << sPackaged->install.output;
        ASSERT_EQ(sPrefixed->install.exitStatus, 0) << sPrefixed->install.output;
    }

    // Maps a path relative to the prefix onto the DESTDIR install. For example,
    // share/man/man6/quartzmeadow.6 becomes <folder>/destdir/usr/share/man/man6/quartzmeadow.6.
    static fs::path packaged(const fs::path& relative) { return sPackaged->root / relative; }

    static testsupport::TempFolder* sFolder;
    static Installation* sPackaged;
    static Installation* sPrefixed;
};

testsupport::TempFolder* Install::sFolder = nullptr;
Installation* Install::sPackaged = nullptr;
Installation* Install::sPrefixed = nullptr;

// The DESTDIR install must hold exactly these files and nothing else: the executable, the desktop
// entry, the metadata, the manual page, one icon per size and every asset under DATA_DIR.
TEST_F(Install, PutsEachFileWhereDesktopsLookAndTheDataInOneFolder) {
    std::vector<fs::path> expected{BIN_DIR / "quartzmeadow", "share/applications/" + APPLICATION_ID + ".desktop",
                                   "share/metainfo/" + APPLICATION_ID + ".metainfo.xml",
                                   "share/man/man6/quartzmeadow.6"};
    // Each size's installed icon must equal, byte for byte, the generated <size>.png. For example,
    // 48 is installed as share/icons/hicolor/48x48/apps/<id>.png.
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string theme = std::to_string(size) + "x" + std::to_string(size);
        expected.push_back("share/icons/hicolor/" + theme + "/apps/" + APPLICATION_ID + ".png");
        EXPECT_EQ(contentOf(packaged(expected.back())),
                  contentOf(fs::path(testsupport::iconDirectory()) / (std::to_string(size) + ".png")))
            << "the generated icon of " << theme;
    }
    // Every file of the asset pack is expected under DATA_DIR, keeping its subfolders.
    for (const fs::path& file : filesUnder(testsupport::assetPackDirectory())) expected.push_back(DATA_DIR / file);
    // Sorted because filesUnder sorts, so the two vectors compare element by element.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesUnder(sPackaged->root), expected);
    const fs::perms game = fs::status(packaged(BIN_DIR / "quartzmeadow")).permissions();
    // Only the others' execute bit is checked, so modes 0755 and 0711 both pass.
    EXPECT_NE(game & fs::perms::others_exec, fs::perms::none) << "everyone may start the game";
}

TEST_F(Install, TheManifestListsEveryFileSoThatRemovingItsFilesLeavesNone) {
    // A separate install in its own temporary folder, so removing its files leaves the shared
    // installs intact.
    const testsupport::TempFolder removed;
    const Installation installation = installBuild(removed, removed.native("prefix"), "");
    ASSERT_EQ(installation.install.exitStatus, 0) << installation.install.output;
    std::set<fs::path> listed;
    // Manifest lines are absolute paths. Made relative to the root and gathered in a set, they
    // come out sorted and without duplicates, so a file listed twice still matches filesUnder's
    // single entry.
    for (const std::string& line : installation.manifest) listed.insert(fs::relative(line, installation.root));
    const std::vector<fs::path> installed = filesUnder(installation.root);
    EXPECT_EQ(std::vector<fs::path>(listed.begin(), listed.end()), installed);
    // Only the listed files are removed and their folders remain; filesUnder ignores folders, so
    // an empty result means the manifest missed no file.
    for (const std::string& line : installation.manifest) fs::remove(line);
    EXPECT_TRUE(filesUnder(installation.root).empty());
}

TEST_F(Install, TheDesktopEntryAndTheMetadataPassTheDesktopsValidators) {
    // Both validators are looked up on PATH; if one is absent, exec fails and the exit-status
    // check fails with it.
    const testsupport::ChildProcess entry =
        runTool(*sFolder, {"desktop-file-validate", packaged("share/applications/" + APPLICATION_ID + ".desktop").string()});
    EXPECT_EQ(entry.exitStatus, 0);
    EXPECT_EQ(entry.output, "") << "desktop-file-validate says nothing of a valid entry";

    const testsupport::ChildProcess metadata = runTool(
        *sFolder, {"appstreamcli", "validate", "--no-net", packaged("share/metainfo/" + APPLICATION_ID + ".metainfo.xml").string()});
    EXPECT_EQ(metadata.exitStatus, 0) << metadata.output;
    // Any line that begins with E: or W: fails the test, even when appstreamcli exits with 0.
    for (const std::string& line : linesOf(metadata.output)) {
        EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:")) << line;
    }
    // The metadata must carry a release element for the current version constant, so the metainfo
    // file cannot fall behind the game.
    EXPECT_NE(contentOf(packaged("share/metainfo/" + APPLICATION_ID + ".metainfo.xml"))
                  .find("<release version=\"" + std::string(config::Constants::VERSION) + "\""),
              std::string::npos)
        << "the metadata's release is the game's version";
}

TEST_F(Install, TheManualPageFormatsWithoutWarningAndDescribesEveryOptionOfHelp) {
    const fs::path page = packaged("share/man/man6/quartzmeadow.6");
    // -ww turns on all warnings and -z throws away the formatted page, so anything groff prints is
    // a warning or an error.
    const testsupport::ChildProcess groff = runTool(*sFolder, {"groff", "-man", "-Tutf8", "-ww", "-z", page.string()});
    EXPECT_EQ(groff.exitStatus, 0);
    EXPECT_EQ(groff.output, "") << "groff's warnings";

    const testsupport::ChildProcess help =
        runGame(*sFolder, packaged(BIN_DIR / "quartzmeadow"), "/", sFolder->path() / "help-home", {"--help"});
    ASSERT_EQ(help.exitStatus, 0);
    // Manual pages write a hyphen as \-, and turning each one into - lets the options be searched
    // for as --help prints them.
    const std::string source = std::regex_replace(contentOf(page), std::regex(R"(\\-)"), "-");
    // An option is two dashes followed by lowercase letters and dashes, for example
    // --screenshot-dir.
    const std::regex option("--[a-z][a-z-]*");
    int options = 0;
    for (auto found = std::sregex_iterator(help.output.begin(), help.output.end(), option);
         found != std::sregex_iterator(); ++found, ++options) {
        // The bounds make the option match only as a whole word. For example, --script does not
        // match inside --script-dir, because the dash that follows counts as part of the word.
        EXPECT_TRUE(std::regex_search(source, std::regex("(^|[^a-z-])" + found->str() + "($|[^a-z-])")))
            << "the manual page describes " << found->str();
    }
    // Every match counts, repeats included, so six or more shows that --help really printed its
    // options.
    EXPECT_GE(options, 6) << "the options of --help";
}

TEST_F(Install, VersionPrintsTheGamesNameAndVersion) {
    const testsupport::ChildProcess version =
        runGame(*sFolder, packaged(BIN_DIR / "quartzmeadow"), "/", sFolder->path() / "version-home", {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // The whole output must be this single line, ending in one newline.
    EXPECT_EQ(version.output, "quartzmeadow " + std::string(config::Constants::VERSION) + "\n");
}

TEST_F(Install, TheInstalledGamePlaysAsTheBuildTreesFromAnyFolderAndFromAMovedPrefixWritingNothingThere) {
    // The script takes a screenshot, taps btn_start, takes a second screenshot and stops, each at
    // the number that starts its line.
    sFolder->write("run.txt", "30 screenshot title.png\n40 tap btn_start\n120 screenshot run.png\n130 stop\n");
    // Every run uses the same script and seed 7, so runs differ only in the executable and the
    // working folder. Each run gets a records folder and a screenshot folder named after it.
    const auto play = [](const fs::path& executable, const fs::path& workingFolder, const std::string& name) {
        const testsupport::ChildProcess run =
            runGame(*sFolder, executable, workingFolder, sFolder->path() / (name + "-home"),
                    {"--headless", "--script", sFolder->native("run.txt"), "--seed", "7", "--screenshot-dir",
                     sFolder->native(name + "-shots")});
        EXPECT_EQ(run.exitStatus, 0) << name << ": " << run.output;
        return gameOutput(run.output);
    };
    // The build tree's game, run from the test's own working folder, is the reference. Without a
    // frames line it did not get far enough to compare against.
    const std::string built = play(QM_GAME_EXECUTABLE, fs::current_path(), "built");
    ASSERT_NE(built.find("frames: "), std::string::npos) << built;

    // Started from /, where nothing of the game lies, the packaged game must still find its data
    // and play exactly as the build does.
    EXPECT_EQ(play(packaged(BIN_DIR / "quartzmeadow"), "/", "packaged"), built) << "run from /";
    const fs::path moved = sFolder->path() / "moved";
    // Renaming the prefix moves the installed game after installation, so a path fixed at install
    // time would no longer lead to its data.
    fs::rename(sFolder->path() / "prefix", moved);
    // The listing taken before the run lets the next check catch any file the game writes inside
    // its own prefix.
    const std::vector<fs::path> before = filesUnder(moved);
    EXPECT_EQ(play(moved / BIN_DIR / "quartzmeadow", sFolder->path(), "moved"), built) << "run from a moved prefix";
    EXPECT_EQ(filesUnder(moved), before) << "what the prefix holds after a run";
    // The screenshots must be identical across all three runs. The reference must also be
    // non-empty, because two missing files would compare equal as empty strings.
    for (const char* shot : {"title.png", "run.png"}) {
        const std::string picture = contentOf(sFolder->path() / "built-shots" / shot);
        EXPECT_FALSE(picture.empty()) << shot;
        EXPECT_TRUE(contentOf(sFolder->path() / "packaged-shots" / shot) == picture) << shot << " from /";
        EXPECT_TRUE(contentOf(sFolder->path() / "moved-shots" / shot) == picture) << shot << " from a moved prefix";
    }
}

TEST_F(Install, WithoutItsDataTheGameSaysWhereItLookedInOneLineAndTouchesNoRecords) {
    const fs::path lonely = sFolder->path() / "lonely";
    // Only the executable is copied into an otherwise empty prefix, so neither an assets folder
    // beside it nor a data folder exists.
    fs::create_directories(lonely / BIN_DIR);
    fs::copy_file(packaged(BIN_DIR / "quartzmeadow"), lonely / BIN_DIR / "quartzmeadow");
    sFolder->write("stop.txt", "1 stop\n");
    // One launch without arguments, which would open a window, and one headless launch with a
    // one-line script: both ways of starting must report the missing data alike.
    const std::vector<std::vector<std::string>> launches{{}, {"--headless", "--script", sFolder->native("stop.txt")}};
    for (const auto& arguments : launches) {
        const fs::path home = sFolder->path() / "lonely-home";
        const testsupport::ChildProcess run = runGame(*sFolder, lonely / BIN_DIR / "quartzmeadow", "/", home, arguments);
        const std::string launch = arguments.empty() ? "in a window" : "headless";
        // Exit status 1 on each launch, and exactly one line naming both places searched: the
        // assets folder beside the executable and the prefix's data folder.
        EXPECT_EQ(run.exitStatus, 1) << launch;
        const std::vector<std::string> lines = linesOf(run.output);
        ASSERT_EQ(lines.size(), 1u) << launch << ": " << run.output;
        EXPECT_NE(lines[0].find((lonely / BIN_DIR / "assets").string()), std::string::npos) << lines[0];
        // Compared with the normalised form of the data folder's path, since the relative DATA_DIR
        // joined to the prefix may contain . or .. parts.
        EXPECT_NE(lines[0].find((lonely / DATA_DIR).lexically_normal().string()), std::string::npos) << lines[0];
        EXPECT_TRUE(filesUnder(home).empty()) << launch << ": the records are not touched";
    }
}

}  // namespace
