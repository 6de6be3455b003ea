// The generator run again on the same sources writes the same bytes as the run of the build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/assets/AssetPackTestSupport.h"
#include "support/AssetPack.h"

namespace {

// Collects every regular file below root as a path relative to root, so two trees can be compared
// by their names alone. Directories are left out, so an empty folder in one tree and not the other
// goes unnoticed.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root));
    }
    // The directory iterator gives no order, and the vector comparisons below go element by
    // element, so both sides must be sorted the same way.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(AssetGenerator, EqualSourcesGiveEqualBytes) {
    // The process id in the name keeps two test runs on one machine from writing into the same
    // directory.
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() / ("qm-assetgen-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same id may have left, so stale files can neither pass
    // nor fail the comparison.
    std::filesystem::remove_all(output);
    // Each argument is quoted so a path with spaces stays one argument; the generator gets the
    // sources, then the asset folder, the launch picture include and the icon folder.
    const std::string command = "\"" + testsupport::assetGenerator() + "\" \"" + testsupport::assetSourcesDirectory() +
                                "\" \"" + (output / "assets").string() + "\" \"" +
                                (output / "LaunchPictures.inc").string() + "\" \"" + (output / "icons").string() + "\"";
    // On a nonzero status the command is printed and the test stops, since there is no output to
    // compare.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::filesystem::path pack = testsupport::assetPackDirectory();
    const std::vector<std::filesystem::path> files = filesBelow(pack);
    // First the two trees must hold the same names; the loop then compares each file byte for
    // byte.
    EXPECT_EQ(filesBelow(output / "assets"), files);
    for (const auto& file : files) {
        EXPECT_TRUE(packtest::readFile(output / "assets" / file) == packtest::readFile(pack / file)) << file;
    }
    EXPECT_TRUE(packtest::readFile(output / "LaunchPictures.inc") ==
                packtest::readFile(testsupport::launchPicturesInclude()));
    const std::vector<std::filesystem::path> icons = filesBelow(testsupport::iconDirectory());
    EXPECT_EQ(filesBelow(output / "icons"), icons);
    for (const auto& icon : icons) {
        EXPECT_TRUE(packtest::readFile(output / "icons" / icon) ==
                    packtest::readFile(std::filesystem::path(testsupport::iconDirectory()) / icon))
            << icon;
    }
    // Reached only when no assertion stopped the test; after a failed run of the generator the
    // directory stays behind.
    std::filesystem::remove_all(output);
}

}  // namespace
