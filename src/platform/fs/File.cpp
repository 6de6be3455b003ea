/*
 * Models files as absolute paths. A path can be plain, or rooted in the game's data folder or the
 * per-user storage folder; its base and tree record which. app:, app-storage:, file: and
 * scheme-less URLs are turned into Files, and resolving a path inside a rooted tree keeps ".."
 * from climbing above the tree. Writes go through PendingFile: a file beside the target that is
 * filled, synced and renamed over the target. removeLeftoverWrites finds leftovers of interrupted
 * writes by that file's naming pattern. Failures surface as Error carrying the File error ids.
 */
#include "platform/fs/File.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/fs/ExecutablePlace.h"
#include "platform/fs/RegularFileReader.h"
#include "platform/net/URIEncoding.h"
#include "platform/util/Error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* APPLICATION_ID = "com.vorn.quartzmeadow";
constexpr const char* APPLICATION_SCHEME = "app:";
constexpr const char* STORAGE_SCHEME = "app-storage:";
constexpr const char* FILE_SCHEME = "file:";
constexpr std::string_view LOCAL_HOST = "localhost";
// The installed data folder as a path from the folder of the installed executable (set by the
// build from the install layout), so that an installed tree moved elsewhere still finds it.
constexpr const char* INSTALLED_DATA_FROM_EXECUTABLE = QM_INSTALLED_DATA_FROM_EXECUTABLE;

// Function-local statics; an empty path means no folder was chosen.
fs::path& chosenApplicationDirectory() {
    static fs::path chosen;
    return chosen;
}

fs::path& chosenStorageDirectory() {
    static fs::path chosen;
    return chosen;
}

// Drops a trailing separator, which lexically_normal keeps as an empty file name: "/a/b/" becomes
// "/a/b", while "/" stays "/".
fs::path normalized(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    return normal;
}

fs::path dataBesideExecutable(const fs::path& executable) { return executable.parent_path() / "assets"; }

// Normalizing collapses any ".." in the relative part against the executable's folder.
fs::path installedData(const fs::path& executable) {
    return normalized(executable.parent_path() / INSTALLED_DATA_FROM_EXECUTABLE);
}

// The chosen folder, else "assets" beside the executable (the build tree) when it is a folder,
// else the installed data folder; empty when the executable's place is not known.
fs::path applicationRoot() {
    const fs::path& chosen = chosenApplicationDirectory();
    if (!chosen.empty()) return chosen;
    const std::optional<fs::path>& executable = ExecutablePlace::executable();
    if (!executable) return {};
    const fs::path beside = dataBesideExecutable(*executable);
    std::error_code error;
    // Only the folder beside the executable is checked; the installed folder is returned
    // unchecked, and checkApplicationDirectory reports when it is missing.
    return fs::is_directory(beside, error) ? beside : installedData(*executable);
}

// A relative XDG_DATA_HOME is ignored. An unset or empty HOME falls back to the password entry's
// home, then to /tmp.
fs::path userDataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute()) return dataHome;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "/tmp";
    }
    return fs::path(home) / ".local" / "share";
}

// Whether `url` begins with `scheme` (given in lower case), ignoring case.
bool startsWithScheme(std::string_view url, std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    // Only the URL's characters are lowered, so `scheme` must already be lower case; only its
    // first scheme.size() characters are compared.
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// Whether `url` begins with a scheme ("letter *(letter / digit / + / - / .) :").
bool hasScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    // A colon after a slash disqualifies the prefix: "a/b:c" has no scheme, so it is read as a
    // relative path.
    if (colon == std::string_view::npos || colon == 0) return false;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isLetter(url[0])) return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [&](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

bool isInside(const fs::path& path, const fs::path& folder) {
    // Compares whole components, so "/a/bc" is not inside "/a/b". A path shorter than the folder
    // runs out first and is not inside.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// Any id not listed becomes the generic I/O error with IO_ERROR_ID.
[[noreturn]] void fail(int id) {
    switch (id) {
    case File::DOES_NOT_EXIST_ID: throw Error("Error #3003: File or directory does not exist.", id);
    case File::NOT_A_FILE_ID: throw Error("Error #3006: Not a file.", id);
    case File::NOT_A_DIRECTORY_ID: throw Error("Error #3007: Not a directory.", id);
    default: throw Error("Error #2038: File I/O Error.", File::IO_ERROR_ID);
    }
}

[[noreturn]] void failWriting(const fs::path& path, const std::string& reason) {
    throw Error("Error #2038: File I/O Error. Cannot write " + path.string() + ": " + reason + ".", File::IO_ERROR_ID);
}

[[noreturn]] void failTooLarge(std::size_t maxSize) {
    throw Error("Error #2038: File I/O Error. The file is larger than " + std::to_string(maxSize) + " bytes.",
                File::IO_ERROR_ID);
}

std::string systemReason(int error) { return std::generic_category().message(error); }

// The names of the files that new content of `target` goes to start with this, followed by the
// writing process's id, "-", a serial number and ".tmp".
std::string pendingPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

// The id of the process that wrote the pending file of that name (".<target>.<pid>-<serial>.tmp"
// for some target name), or none when the name is not one that pending files get.
std::optional<pid_t> pendingWriter(std::string_view name) {
    constexpr std::string_view SUFFIX = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(SUFFIX)) return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - SUFFIX.size());
    const std::size_t dot = stem.rfind('.');
    // At least one character of the target's name between the leading dot and this one.
    if (dot == std::string_view::npos || dot < 2) return std::nullopt;
    const std::string_view middle = stem.substr(dot + 1);
    pid_t writer = 0;
    const auto [pidEnd, pidError] = std::from_chars(middle.data(), middle.data() + middle.size(), writer);
    // from_chars stops at the '-'. A pid of zero or below is refused, so kill is never asked about
    // a process group.
    if (pidError != std::errc() || writer <= 0 || pidEnd == middle.data() + middle.size() || *pidEnd != '-') {
        return std::nullopt;
    }
    const std::string_view serial = middle.substr(static_cast<std::size_t>(pidEnd - middle.data()) + 1);
    const bool digits = !serial.empty() && std::all_of(serial.begin(), serial.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return digits ? std::optional<pid_t>(writer) : std::nullopt;
}

// Signal 0 only probes existence; EPERM means the process lives under another user, so it does not
// count as gone.
bool processIsGone(pid_t process) { return ::kill(process, 0) != 0 && errno == ESRCH; }

// The file that new content goes to before it is renamed over the target: beside the target, so
// that the rename stays within one file system, and removed again unless the rename happened.
class PendingFile {
public:
    explicit PendingFile(const fs::path& target) : mTarget(target) {
        // One counter for the whole process. When a name already exists, O_EXCL makes open fail
        // with EEXIST and the loop tries the next serial.
        static std::atomic<unsigned> serial{0};
        const std::string prefix = pendingPrefix(target) + std::to_string(::getpid()) + "-";
        do {
            mPath = target.parent_path() / (prefix + std::to_string(serial++) + ".tmp");
            mDescriptor = ::open(mPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (mDescriptor < 0 && errno == EEXIST);
        if (mDescriptor < 0) {
            const int error = errno;
            // Cleared so the destructor does not unlink a name this object never created.
            mPath.clear();
            failWriting(mTarget, systemReason(error));
        }
    }

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Also runs when write or replaceTarget throws, so a failed write leaves no pending file
    // behind.
    ~PendingFile() {
        if (mDescriptor >= 0) ::close(mDescriptor);
        if (!mPath.empty()) ::unlink(mPath.c_str());
    }

    void write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(mDescriptor, bytes.data(), bytes.size());
            // A zero-byte write counts as failure, so the loop cannot spin forever.
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) failWithErrno();
            // Partial writes advance the span and write the rest.
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
    }

    // Gives the new file the target's permissions, flushes it to disk and renames it over the
    // target; then flushes the folder, so that the rename itself survives a power loss.
    void replaceTarget() {
        struct stat old {};
        // When the target does not exist yet, stat fails and the new file keeps the mode it was
        // created with, 0666 less the umask.
        if (::stat(mTarget.c_str(), &old) == 0 && ::fchmod(mDescriptor, old.st_mode & 07777) != 0) failWithErrno();
        if (::fsync(mDescriptor) != 0) failWithErrno();
        // Taken out first, so a failed close is not repeated by the destructor.
        const int descriptor = std::exchange(mDescriptor, -1);
        if (::close(descriptor) != 0) failWithErrno();
        if (::rename(mPath.c_str(), mTarget.c_str()) != 0) failWithErrno();
        // The temporary name is gone after the rename; clearing keeps the destructor from
        // unlinking whatever takes that name later.
        mPath.clear();
        // A failure to open or sync the folder is ignored: the new content is already in place.
        const int folder = ::open(mTarget.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

private:
    [[noreturn]] void failWithErrno() const { failWriting(mTarget, systemReason(errno)); }

    fs::path mTarget;
    fs::path mPath;
    int mDescriptor = -1;
};

}  // namespace

File::File(const std::string& nativePath) : mBase(Base::None) {
    // Relative paths are refused with id 2004.
    if (!fs::path(nativePath).is_absolute()) throw ArgumentError("Error #2004: One of the parameters is invalid.", 2004);
    mPath = normalized(nativePath);
}

File::File(fs::path path, Base base, fs::path tree) : mPath(std::move(path)), mBase(base), mTree(std::move(tree)) {}

File File::applicationDirectory() { return rootedAt(applicationRoot(), Base::Application); }

void File::checkApplicationDirectory() {
    std::error_code error;
    const fs::path root = applicationRoot();
    if (!root.empty() && fs::is_directory(root, error)) return;
    if (!chosenApplicationDirectory().empty()) {
        throw Error("the game's data folder " + chosenApplicationDirectory().string() + " is missing", DOES_NOT_EXIST_ID);
    }
    const std::optional<fs::path>& executable = ExecutablePlace::executable();
    if (!executable) {
        throw Error("the game's data is missing: the executable's place is not known (no /proc/self/exe, and its "
                    "name as started is found neither from the working folder nor on the PATH)",
                    DOES_NOT_EXIST_ID);
    }
    throw Error("the game's data is missing: neither " + dataBesideExecutable(*executable).string() + " nor " +
                    installedData(*executable).string() + " is a folder",
                DOES_NOT_EXIST_ID);
}

void File::setApplicationDirectory(const std::string& nativePath) {
    // An empty path returns to the executable-based lookup; a relative one is resolved against the
    // working folder at the time of the call.
    chosenApplicationDirectory() = nativePath.empty() ? fs::path() : normalized(fs::absolute(nativePath));
}

void File::setApplicationStorageDirectory(const std::string& path) { chosenStorageDirectory() = path; }

File File::applicationStorageDirectory() {
    const fs::path& chosen = chosenStorageDirectory();
    // An absolute chosen path replaces the data home, as std::filesystem's operator/ does with an
    // absolute right side.
    const fs::path root = userDataHome() / (chosen.empty() ? fs::path(APPLICATION_ID) : chosen);
    std::error_code ignored;
    // Creation errors are ignored; later reads and writes report the missing folder.
    fs::create_directories(root, ignored);
    return rootedAt(root, Base::Storage);
}

File File::rootedAt(const fs::path& root, Base base) {
    const fs::path normal = normalized(root);
    return File(normal, base, normal);
}

File File::resolveInside(Base base, std::string_view relativePath) {
    const File root = base == Base::Storage ? applicationStorageDirectory() : applicationDirectory();
    return root.resolvePath(relativePath);
}

std::optional<File> File::fromURL(std::string_view url) {
    // The query and fragment are dropped before any percent decoding.
    url = url.substr(0, url.find_first_of("?#"));
    std::optional<File> file;
    if (!hasScheme(url)) {
        // A scheme-less URL resolves inside the data folder: "data/a%20b.txt" becomes data/a b.txt
        // there, and "/x" starts from the folder's root.
        file = resolveInside(Base::Application, decodePercentEscapes(url));
    } else if (startsWithScheme(url, STORAGE_SCHEME)) {
        file = resolveInside(Base::Storage, decodePercentEscapes(url.substr(std::string_view(STORAGE_SCHEME).size())));
    } else if (startsWithScheme(url, APPLICATION_SCHEME)) {
        file = resolveInside(Base::Application,
                             decodePercentEscapes(url.substr(std::string_view(APPLICATION_SCHEME).size())));
    } else if (startsWithScheme(url, FILE_SCHEME)) {
        // Any other scheme, such as http:, leaves `file` empty and yields none.
        file = fromFileURLPath(url.substr(std::string_view(FILE_SCHEME).size()));
    }
    // A decoded NUL would cut the path short when it reaches the system.
    if (file && file->nativePath().find('\0') != std::string::npos) return std::nullopt;
    return file;
}

// What follows "file:": "//" with an empty host or "localhost", then an absolute path.
std::optional<File> File::fromFileURLPath(std::string_view rest) {
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t pathStart = std::min(rest.find('/'), rest.size());
        const std::string_view host = rest.substr(0, pathStart);
        // "localhost" matches in any case.
        const bool isLocalHost = host.size() == LOCAL_HOST.size() && startsWithScheme(host, LOCAL_HOST);
        if (!host.empty() && !isLocalHost) return std::nullopt;
        rest.remove_prefix(pathStart);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    // The decoded path is absolute, so this constructor only normalizes it.
    return File(decodePercentEscapes(rest));
}

File File::resolvePath(std::string_view path) const {
    if (mBase == Base::None) {
        const fs::path relative(path);
        // A plain File joins paths lexically: ".." may climb anywhere, and an absolute path
        // replaces this one.
        return File(normalized(relative.is_absolute() ? relative : mPath / relative).string());
    }
    // Inside the application or storage directory, ".." stops at the directory and an absolute
    // path starts from it.
    std::vector<std::string> names;
    // A relative path continues from this File's place in the tree; an absolute one starts at the
    // tree's root.
    if (!path.starts_with('/')) {
        for (const fs::path& name : mPath.lexically_relative(mTree)) {
            if (name != ".") names.push_back(name.string());
        }
    }
    std::size_t start = 0;
    // Using <= also handles the last name when there is no trailing slash. From tree/a, "../../x"
    // pops a, ignores the second "..", and gives tree/x.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = end + 1;
    }
    fs::path resolved = mTree;
    for (const std::string& name : names) resolved /= name;
    // Purely lexical: symbolic links inside the tree are not followed here.
    return File(resolved, mBase, mTree);
}

bool File::exists() const {
    std::error_code error;
    return fs::exists(mPath, error);
}

bool File::isHidden() const { return name().starts_with('.'); }

bool File::isDirectory() const {
    std::error_code error;
    return fs::is_directory(mPath, error);
}

std::vector<File> File::getDirectoryListing() const {
    std::error_code error;
    // status follows symbolic links, so a link to a folder lists that folder.
    const fs::file_status status = fs::status(mPath, error);
    if (!fs::exists(status)) fail(DOES_NOT_EXIST_ID);
    if (!fs::is_directory(status)) fail(NOT_A_DIRECTORY_ID);
    // An unrooted File uses its own path as the tree for the link check.
    const fs::path tree = mTree.empty() ? mPath : mTree;
    std::vector<File> listing;
    fs::directory_iterator entry(mPath, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_symlink(ignored) && leavesTree(entry->path(), tree)) continue;
        // Children keep this File's base and tree.
        listing.push_back(File(mPath / entry->path().filename(), mBase, tree));
    }
    // An error partway through discards the whole listing.
    if (error) fail(IO_ERROR_ID);
    // Sorted by byte order of names, since directory_iterator's order is unspecified.
    std::sort(listing.begin(), listing.end(), [](const File& a, const File& b) { return a.name() < b.name(); });
    return listing;
}

// Whether the symbolic link `entry` leads to a folder outside `tree` or to a folder that encloses
// the link (which would make a recursive walk endless). Links to files, and dangling links, stay.
bool File::leavesTree(const fs::path& entry, const fs::path& tree) const {
    std::error_code error;
    // is_directory follows the link; links to files and dangling links give false.
    if (!fs::is_directory(entry, error)) return false;
    const fs::path target = fs::canonical(entry, error);
    // A link whose target cannot be canonicalized counts as leaving.
    if (error) return true;
    const fs::path canonicalTree = fs::canonical(tree, error);
    if (error || !isInside(target, canonicalTree)) return true;
    // Walks up from the listed folder to the tree or the file system root; a link to this folder
    // or any ancestor would make a recursive walk loop.
    for (fs::path folder = mPath;; folder = folder.parent_path()) {
        if (fs::canonical(folder, error) == target) return true;
        if (folder == tree || folder == folder.parent_path()) return false;
    }
}

std::vector<std::uint8_t> File::readBytes(std::size_t maxSize) const {
    RegularFileReader::Content content = RegularFileReader::read(mPath, maxSize);
    switch (content.problem) {
    case RegularFileReader::Problem::None: return std::move(content.bytes);
    case RegularFileReader::Problem::Missing: fail(DOES_NOT_EXIST_ID);
    case RegularFileReader::Problem::Folder: fail(NOT_A_FILE_ID);
    case RegularFileReader::Problem::TooLarge: failTooLarge(maxSize);
    // Only regular files are read: a pipe or a device could block the main thread for good.
    case RegularFileReader::Problem::NotRegularFile:
    case RegularFileReader::Problem::Unreadable: break;
    }
    // Reached for NotRegularFile and Unreadable; every other case has already thrown.
    fail(IO_ERROR_ID);
}

void File::writeBytes(std::span<const std::uint8_t> bytes) const {
    std::error_code error;
    // Checked before folders are created. Errors from create_directories are ignored; the open in
    // PendingFile then reports them.
    if (fs::is_directory(mPath, error)) failWriting(mPath, "it is a folder");
    fs::create_directories(mPath.parent_path(), error);
    PendingFile pending(mPath);
    pending.write(bytes);
    pending.replaceTarget();
}

std::string File::setAside(std::string_view suffix) const {
    const std::string notSetAside = "it could not be set aside: ";
    std::error_code error;
    if (!fs::is_regular_file(mPath, error)) return notSetAside + "it is not a plain file";
    const std::string base = mPath.string() + std::string(suffix);
    fs::path aside = base;
    // Takes the first free name among base, base-2, base-3 and so on: with save.dat.bad taken,
    // save.dat.bad-2.
    for (int copy = 2; fs::exists(aside, error); ++copy) aside = base + "-" + std::to_string(copy);
    fs::rename(mPath, aside, error);
    // Returns a phrase for messages instead of throwing.
    return error ? notSetAside + error.message() : "set aside as " + aside.filename().string();
}

void File::removeLeftoverWrites(LeftoverWriters writers) const {
    std::error_code error;
    for (fs::directory_iterator entry(mPath, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::optional<pid_t> writer = pendingWriter(entry->path().filename().string());
        std::error_code ignored;
        // Only regular files with a pending file's name are touched.
        if (!writer || !entry->is_regular_file(ignored)) continue;
        // All removes them whatever wrote them; otherwise only files of writers whose process no
        // longer exists are removed. A listing error ends the loop silently.
        if (writers == LeftoverWriters::All || processIsGone(*writer)) fs::remove(entry->path(), ignored);
    }
}

std::string File::url() const {
    if (mBase == Base::None) return "file://" + encodePathForURL(mPath.string());
    const fs::path relative = mPath.lexically_relative(mTree);
    // The root itself gives "app:/" or "app-storage:/".
    const std::string path = relative == "." ? std::string() : relative.generic_string();
    return std::string(mBase == Base::Storage ? STORAGE_SCHEME : APPLICATION_SCHEME) + "/" + encodePathForURL(path);
}

std::string File::extension() const {
    const std::string fileName = name();
    // The last dot counts: ".hidden" gives "hidden", "a." gives "" and a name without a dot gives
    // "".
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

}  // namespace platform
