#include "platform/fs/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/URIEncoding.h"
#include "platform/util/Error.h"
#include "support/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::File;

// Creates any missing parent folders, then writes in binary mode so the content is stored byte for
// byte.
void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// An application folder with names that need escaping, a hidden file, and symbolic links that
// point out of the tree, back at an enclosing folder, at a sibling folder, and at each other.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent runs of the test binary from sharing a tree.
        root = fs::temp_directory_path() / ("file-test-" + std::to_string(::getpid()));
        // Removes whatever an earlier run with the same id left behind.
        fs::remove_all(root);
        app = root / "app";
        write(app / "textures/4x/atlas.png", "png");
        write(app / "data/my file.xml", "<layout/>");
        write(app / "data/日本語.json", "{}");
        write(app / "data/50% #1.txt", "odd name");
        write(app / "data/.hidden", "secret");
        write(root / "outside/secret.txt", "outside");
        fs::create_directory_symlink(root / "outside", app / "data/outside");
        // The relative target is resolved from app/data, so "loop" leads to app, a folder that
        // encloses the link itself.
        fs::create_directory_symlink("..", app / "data/loop");
        // "alias" leads to the sibling folder app/textures, which stays inside the tree.
        fs::create_directory_symlink("../textures", app / "data/alias");
        write(app / "pe/a/one.xml", "1");
        write(app / "pe/c/two.xml", "2");
        // pe/a/b leads to pe/c, and pe/c/d leads back to pe/a, so following both would go round in
        // a circle.
        fs::create_directory_symlink("../c", app / "pe/a/b");
        fs::create_directory_symlink("../a", app / "pe/c/d");
        File::setApplicationDirectory(app.string());
    }

    void TearDown() override {
        // An empty string selects the default, as the installed-data test below relies on.
        File::setApplicationDirectory("");
        File::setApplicationStorageDirectory("");
        fs::remove_all(root);
    }

    fs::path root;
    fs::path app;
};

std::vector<std::string> names(const std::vector<File>& files) {
    std::vector<std::string> result;
    for (const File& file : files) result.push_back(file.name());
    return result;
}

// Walks a folder as the asset queue does: hidden entries skipped, folders entered.
void walk(const File& file, std::set<std::string>& urls) {
    // Hidden entries are skipped before the directory check, so a hidden folder is not entered
    // either.
    if (file.isHidden()) return;
    if (!file.isDirectory()) {
        // decodeURI makes the expected names readable but leaves reserved characters escaped; "50%
        // #1.txt" therefore appears as "50% %231.txt", with only the space and the percent sign
        // decoded.
        urls.insert(platform::decodeURI(file.url()));
        return;
    }
    for (const File& entry : file.getDirectoryListing()) walk(entry, urls);
}

TEST_F(FileTest, ListsAFolderSortedWithoutLinksLeavingOrEnclosingIt) {
    const File data = File::applicationDirectory().resolvePath("data");
    ASSERT_TRUE(data.exists());
    ASSERT_TRUE(data.isDirectory());
    // ".hidden" is still listed, since hiding is left to the caller. "alias" stays because its
    // target lies inside the tree, while "outside" and "loop" are dropped.
    EXPECT_EQ(names(data.getDirectoryListing()),
              (std::vector<std::string>{".hidden", "50% #1.txt", "alias", "my file.xml", "日本語.json"}))
        << "sorted by name; 'outside' leaves the tree and 'loop' encloses itself";
    EXPECT_TRUE(data.resolvePath(".hidden").isHidden());
    EXPECT_FALSE(data.resolvePath("my file.xml").isHidden());
}

TEST_F(FileTest, RecursiveWalksEndAndStayInsideTheApplicationDirectory) {
    std::set<std::string> urls;
    walk(File::applicationDirectory(), urls);
    // pe/a/b/two.xml is reached through b, but pe/a/b/d is not entered because it leads back to
    // pe/a, which the walk is already inside; pe/c/d/one.xml is found the same way.
    // data/alias/4x/atlas.png is a second path to the same texture.
    EXPECT_EQ(urls, (std::set<std::string>{
                        "app:/data/50% %231.txt",
                        "app:/data/alias/4x/atlas.png",
                        "app:/data/my file.xml",
                        "app:/data/日本語.json",
                        "app:/pe/a/b/two.xml",
                        "app:/pe/a/one.xml",
                        "app:/pe/c/d/one.xml",
                        "app:/pe/c/two.xml",
                        "app:/textures/4x/atlas.png",
                    }))
        << "links between sibling folders are followed once, never round in a circle";
}

TEST_F(FileTest, UrlsEscapeNamesAndLeadBackToTheSameFile) {
    const File data = File::applicationDirectory().resolvePath("data");
    const struct {
        std::string name;
        std::string url;
    } cases[] = {
        {"my file.xml", "app:/data/my%20file.xml"},
        {"日本語.json", "app:/data/%E6%97%A5%E6%9C%AC%E8%AA%9E.json"},
        {"50% #1.txt", "app:/data/50%25%20%231.txt"},
    };
    for (const auto& [name, url] : cases) {
        SCOPED_TRACE(name);
        const File file = data.resolvePath(name);
        // The space becomes %20, "%" becomes %25, "#" becomes %23, and non-ASCII names are
        // percent-encoded byte by byte.
        EXPECT_EQ(file.url(), url);
        // Both the escaped URL and its decodeURI form must lead to the same native file with the
        // same bytes.
        for (const std::string& form : {url, platform::decodeURI(url)}) {
            const std::optional<File> found = File::fromURL(form);
            ASSERT_TRUE(found) << form;
            EXPECT_EQ(found->nativePath(), (app / "data" / name).string()) << form;
            EXPECT_EQ(found->readBytes(), file.readBytes()) << form;
        }
    }
    EXPECT_EQ(File::applicationDirectory().url(), "app:/");
    EXPECT_EQ(File((app / "data/my file.xml").string()).url(), "file://" + app.string() + "/data/my%20file.xml");
}

TEST_F(FileTest, PathsFromTheApplicationDirectoryNeverClimbAboveIt) {
    const File appDir = File::applicationDirectory();
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"../../etc/passwd", "etc/passwd"},
        {"data/../../../textures/./4x", "textures/4x"},
        {"/etc/passwd", "etc/passwd"},
        {"./data//my file.xml", "data/my file.xml"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        // ".." steps that would climb above the application directory stop at it. A leading "/" is
        // read as relative to it, and "." and empty parts are dropped; for example
        // "data/../../../textures/./4x" becomes textures/4x.
        const File resolved = appDir.resolvePath(path);
        EXPECT_EQ(resolved.nativePath(), (app / expected).string());
        EXPECT_EQ(resolved.url(), "app:/" + platform::encodePathForURL(expected));
    }
    // Clamping holds across chained calls: "data" followed by "../../.." ends at app itself.
    EXPECT_EQ(appDir.resolvePath("data").resolvePath("../../..").nativePath(), app.string());
    // Here the File comes from a plain path, so ".." climbs freely, from app/data to root/x.
    EXPECT_EQ(File((app / "data").string()).resolvePath("../../x").nativePath(), (root / "x").string())
        << "a file made from a path resolves ordinarily";
}

TEST_F(FileTest, UrlsNameFilesInTheirDirectoryOrNothing) {
    const struct {
        std::string url;
        std::optional<fs::path> expected;
    } cases[] = {
        {"app:/data/my file.xml?v=2#top", app / "data/my file.xml"},
        {"app:/../../etc/passwd", app / "etc/passwd"},
        {"data/my%20file.xml", app / "data/my file.xml"},
        {"file://" + app.string() + "/data", app / "data"},
        {"FILE://localhost" + app.string(), app},
        {"file://elsewhere/etc/passwd", std::nullopt},
        {"http://127.0.0.1/data", std::nullopt},
        {"app:/data/a%00b", std::nullopt},
        {"data/a%00b", std::nullopt},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        const std::optional<File> file = File::fromURL(url);
        ASSERT_EQ(file.has_value(), expected.has_value());
        if (file) {
            EXPECT_EQ(file->nativePath(), expected->string());
        }
    }
}

TEST_F(FileTest, StorageDirectoryLivesUnderTheUserDataHome) {
    // Saves the current values, so they can be restored or unset at the end.
    const std::optional<std::string> home = std::getenv("HOME") ? std::optional(std::getenv("HOME")) : std::nullopt;
    const std::optional<std::string> dataHome =
        std::getenv("XDG_DATA_HOME") ? std::optional(std::getenv("XDG_DATA_HOME")) : std::nullopt;
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    const File storage = File::applicationStorageDirectory();
    // The storage folder is the application's folder name placed directly under an absolute
    // XDG_DATA_HOME.
    EXPECT_EQ(storage.nativePath(), (root / "xdg/com.vorn.quartzmeadow").string());
    EXPECT_TRUE(storage.isDirectory()) << "made when missing";
    EXPECT_EQ(storage.url(), "app-storage:/");
    // ".." cannot climb out of storage, so "../GameVO" stays at app-storage:/GameVO.
    EXPECT_EQ(storage.resolvePath("../GameVO").url(), "app-storage:/GameVO");
    EXPECT_EQ(File::fromURL("app-storage:/GameVO")->nativePath(), (root / "xdg/com.vorn.quartzmeadow/GameVO").string());

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
    EXPECT_EQ(File::applicationStorageDirectory().nativePath(),
              (root / "home/.local/share/com.vorn.quartzmeadow").string());

    // Each variable is restored if it was set before, and unset otherwise.
    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
    dataHome ? ::setenv("XDG_DATA_HOME", dataHome->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FileTest, AChosenStorageDirectoryLiesUnderTheDataHomeOfEachUseUntilTheDefaultIsChosenAgain) {
    const testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", (root / "xdg").c_str());
    // A chosen name replaces only the folder name. The data home is still looked up on each call,
    // as the later change of XDG_DATA_HOME shows.
    File::setApplicationStorageDirectory("com.vorn.quartzmeadow.headless");
    const File storage = File::applicationStorageDirectory();
    EXPECT_EQ(storage.nativePath(), (root / "xdg/com.vorn.quartzmeadow.headless").string());
    EXPECT_TRUE(storage.isDirectory()) << "made when missing";
    EXPECT_EQ(storage.resolvePath("../GameVO").url(), "app-storage:/GameVO");
    EXPECT_EQ(File::fromURL("app-storage:/GameVO")->nativePath(),
              (root / "xdg/com.vorn.quartzmeadow.headless/GameVO").string());
    // Choosing a name creates only that folder, not the default one.
    EXPECT_FALSE(fs::exists(root / "xdg/com.vorn.quartzmeadow")) << "the default folder is left alone";

    const testsupport::ScopedEnvironment otherHome("XDG_DATA_HOME", (root / "other").c_str());
    EXPECT_EQ(File::applicationStorageDirectory().nativePath(), (root / "other/com.vorn.quartzmeadow.headless").string());
    // An empty name brings back the default folder name under the data home current at that
    // moment.
    File::setApplicationStorageDirectory("");
    EXPECT_EQ(File::applicationStorageDirectory().nativePath(), (root / "other/com.vorn.quartzmeadow").string());
}

// Beside this test's executable there is no "assets" folder (as beside an installed game): the
// default is then the installed data folder, found from the executable's place. The build tree's
// and the installed game's runs check both places (tests/game/install).
TEST_F(FileTest, ApplicationDirectoryDefaultsToTheInstalledDataFolderWithoutAssetsBesideTheExecutable) {
    File::setApplicationDirectory("");
    // The running executable's folder, read from the kernel's link for this process.
    const fs::path executableFolder = fs::read_symlink("/proc/self/exe").parent_path();
    ASSERT_FALSE(fs::exists(executableFolder / "assets"));
    // The build-defined relative path from the executable's folder, normalised, so the comparison
    // does not depend on ".." parts.
    const fs::path installed = (executableFolder / QM_INSTALLED_DATA_FROM_EXECUTABLE).lexically_normal();
    EXPECT_EQ(File::applicationDirectory().nativePath(), installed.string());
    try {
        File::checkApplicationDirectory();
        ADD_FAILURE() << "no data folder is there";
    } catch (const platform::Error& error) {
        // The message names both places that were tried: assets beside the executable, then the
        // installed folder.
        EXPECT_EQ(error.message(), "the game's data is missing: neither " + (executableFolder / "assets").string() +
                                       " nor " + installed.string() + " is a folder");
    }
    // A chosen folder that does not exist also fails the check.
    File::setApplicationDirectory((executableFolder / "no such folder").string());
    EXPECT_THROW(File::checkApplicationDirectory(), platform::Error) << "a chosen folder that is missing";
    File::setApplicationDirectory("");
}

TEST_F(FileTest, ReadsBytesAndReportsWhatCannotBeRead) {
    const File data = File::applicationDirectory().resolvePath("data");
    const std::vector<std::uint8_t> content = data.resolvePath("my file.xml").readBytes();
    EXPECT_EQ(std::string(content.begin(), content.end()), "<layout/>");
    // "<layout/>" is 9 bytes, so a limit of 9 is met exactly; a limit of 8 below fails with
    // IO_ERROR_ID.
    EXPECT_EQ(data.resolvePath("my file.xml").readBytes(9), content) << "a file of exactly the largest size";

    const struct {
        std::string what;
        std::function<void()> call;
        int errorID;
    } failures[] = {
        {"reading a missing file", [&] { data.resolvePath("missing").readBytes(); }, File::DOES_NOT_EXIST_ID},
        {"reading a folder", [&] { data.readBytes(); }, File::NOT_A_FILE_ID},
        {"reading a file larger than asked", [&] { data.resolvePath("my file.xml").readBytes(8); }, File::IO_ERROR_ID},
        {"listing a missing folder", [&] { data.resolvePath("missing").getDirectoryListing(); }, File::DOES_NOT_EXIST_ID},
        {"listing a file", [&] { data.resolvePath("my file.xml").getDirectoryListing(); }, File::NOT_A_DIRECTORY_ID},
    };
    // Each call has to throw platform::Error with its own errorID; a call that returns is a
    // failure.
    for (const auto& [what, call, errorID] : failures) {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), errorID) << error.what();
        }
    }
    // A File can only be built from an absolute path.
    EXPECT_THROW(File("relative/path"), platform::ArgumentError);
}

TEST_F(FileTest, NameAndExtensionComeFromTheLastName) {
    const File data = File::applicationDirectory().resolvePath("data");
    EXPECT_EQ(data.resolvePath("my file.xml").name(), "my file.xml");
    EXPECT_EQ(data.resolvePath("my file.xml").extension(), "xml");
    // The extension is only the part after the last dot, and the file need not exist.
    EXPECT_EQ(data.resolvePath("archive.tar.gz").extension(), "gz");
    EXPECT_EQ(data.extension(), "");
    // name() of a folder is its last path component, the "app" chosen in SetUp.
    EXPECT_EQ(File::applicationDirectory().name(), "app");
}

}  // namespace
