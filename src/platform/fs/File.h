#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file or folder of the file system, by path; it need not exist. Files made from the
// application directory (the application's installed assets) have "app:/" URLs, files made from
// the application storage directory (the application's writable data) "app-storage:/" URLs, any
// other file a "file://" URL; paths in URLs are percent-encoded.
//
// A file made from one of the two directories stays inside it: resolvePath never climbs above it,
// whatever ".." or absolute paths it is given. A directory listing never follows a directory
// symbolic link out of the tree it was made in (the application or storage directory, or the
// listed folder), nor into a folder that encloses the link, so walking listings recursively ends.
// Main thread only.
class File {
public:
    static constexpr int DOES_NOT_EXIST_ID = 3003;
    static constexpr int NOT_A_FILE_ID = 3006;
    static constexpr int NOT_A_DIRECTORY_ID = 3007;
    static constexpr int IO_ERROR_ID = 2038;
    // What the name of a file set aside (setAside) ends with.
    static constexpr std::string_view SET_ASIDE_SUFFIX = ".corrupt";

    // ArgumentError 2004 for a path that is not absolute.
    explicit File(const std::string& nativePath);

    // The game's read-only data folder: the folder the application named at start
    // (setApplicationDirectory), else "assets" beside the executable when there is one (the build
    // tree), else the installed data folder, found from the executable's own place (ExecutablePlace).
    static File applicationDirectory();
    // Error 3003 naming where the data was looked for when applicationDirectory() is no folder, or
    // saying that the executable's place is not known.
    static void checkApplicationDirectory();
    // An empty path goes back to the default folder.
    static void setApplicationDirectory(const std::string& nativePath);
    // The folder "com.vorn.quartzmeadow" under the user's data home ($XDG_DATA_HOME, else
    // ~/.local/share), or the folder the application named at start
    // (setApplicationStorageDirectory); created when missing.
    static File applicationStorageDirectory();
    // A relative path is taken under the user's data home, as read at each use (so that a second
    // mode of the application keeps its data in a folder of its own beside the default one), an
    // absolute one as it is; an empty path goes back to the default.
    static void setApplicationStorageDirectory(const std::string& path);

    // The file a URL names: "app:/..." and scheme-less paths in the application directory,
    // "app-storage:/..." in the storage directory, "file:///..." (or "file://localhost/...")
    // anywhere. Escapes are decoded, so encoded URLs and URLs passed through decodeURI both work;
    // a query or fragment is ignored. Null for any other URL.
    static std::optional<File> fromURL(std::string_view url);

    // The file at `path` relative to this one ("/" separates names, "." and ".." are resolved).
    File resolvePath(std::string_view path) const;

    bool exists() const;
    // Hidden files are those whose name begins with ".".
    bool isHidden() const;
    bool isDirectory() const;
    // The folder's entries, sorted by name. Error 3003 when the folder is missing, 3007 when this
    // is not a folder.
    std::vector<File> getDirectoryListing() const;

    // The whole content. Error 3003 when the file is missing, 3006 for a folder, 2038 when it
    // cannot be read, is no regular file (a pipe or a device, refused unread) or holds more than
    // `maxSize` bytes (then without reading it whole). What the file is, is told by the file once
    // opened (RegularFileReader), so that nothing swapped in after a check is read.
    std::vector<std::uint8_t> readBytes(std::size_t maxSize = std::numeric_limits<std::size_t>::max()) const;
    // Replaces the content with `bytes` atomically: they go to a new file in the same folder,
    // which is flushed to disk and then renamed over this one, so that a reader (or the next start
    // after a crash) finds either the old content or the new, never a part. On failure (a folder
    // that cannot be written, a disk that is full, a folder by this name) the old file stays as it
    // was, no temporary file is left, and Error 2038 names the file and the system's reason.
    // The file keeps its permissions; a new one gets the usual ones of the process (umask). Any
    // thread may write, as long as no two threads write the same file at once.
    void writeBytes(std::span<const std::uint8_t> bytes) const;

    // Renames the file to the first free name among "<name><suffix>", "<name><suffix>-2", ... in
    // its folder, so that what it holds is kept for a person to look at when a fresh file takes
    // its place; the suffix says why (SET_ASIDE_SUFFIX for a file that cannot be read). Returns
    // what happened, for a trace: "set aside as <new name>", or "it could not be set aside:
    // <reason>" (a folder, or a rename the system refused).
    std::string setAside(std::string_view suffix = SET_ASIDE_SUFFIX) const;

    // Whose leftovers removeLeftoverWrites removes.
    enum class LeftoverWriters {
        // Those of processes that have ended.
        Ended,
        // Every one, this process's included: for a caller that knows that no other process
        // writes in the folder and that this one writes nothing there at the time.
        All,
    };
    // Removes from this folder what writes (writeBytes) of the files directly in it left behind
    // when they stopped half way: the temporary files of the `writers` named. A file that cannot
    // be removed stays for the next time.
    void removeLeftoverWrites(LeftoverWriters writers) const;

    std::string nativePath() const { return mPath.string(); }
    std::string url() const;
    // The last name of the path, with its extension.
    std::string name() const { return mPath.filename().string(); }
    // What follows the last "." of the name, empty when there is none.
    std::string extension() const;

private:
    enum class Base { None, Application, Storage };

    File(std::filesystem::path path, Base base, std::filesystem::path tree);

    static File rootedAt(const std::filesystem::path& root, Base base);
    static File resolveInside(Base base, std::string_view relativePath);
    static std::optional<File> fromFileURLPath(std::string_view rest);
    bool leavesTree(const std::filesystem::path& entry, const std::filesystem::path& tree) const;

    std::filesystem::path mPath;
    Base mBase;
    // The folder the file was made in (the application or storage directory, or the folder whose
    // listing gave it); listings stay inside it. Empty for a file made from a path.
    std::filesystem::path mTree;
};

}  // namespace platform
