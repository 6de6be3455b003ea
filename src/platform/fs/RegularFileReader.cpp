/*
 * Opens the path once, read-only and non-blocking. It then classifies the file and checks its size
 * through fstat on that same descriptor, and reads it whole, retrying reads that are interrupted.
 * OpenDescriptor ties the descriptor to the scope of read, so every early return closes it.
 * Whenever a problem is set, the returned bytes are empty.
 */
#include "platform/fs/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

namespace {

using Problem = RegularFileReader::Problem;

// Closes the descriptor when it goes.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor) : mDescriptor(descriptor) {}
    ~OpenDescriptor() {
        if (mDescriptor >= 0) ::close(mDescriptor);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

    int get() const noexcept { return mDescriptor; }

private:
    int mDescriptor;
};

// ENOENT and ENOTDIR mean the path names nothing, so they give Missing; any other errno, such as
// EACCES, counts as Unreadable.
Problem openingProblem(int error) {
    return error == ENOENT || error == ENOTDIR ? Problem::Missing : Problem::Unreadable;
}

Problem kindProblem(const struct stat& status, std::size_t maxSize) {
    // Folder is tested before the regular-file test, so a directory is reported as Folder rather
    // than NotRegularFile.
    if (S_ISDIR(status.st_mode)) return Problem::Folder;
    if (!S_ISREG(status.st_mode)) return Problem::NotRegularFile;
    if (static_cast<std::uintmax_t>(status.st_size) > maxSize) return Problem::TooLarge;
    return Problem::None;
}

// Reads the descriptor to its end into `content`, stopping once it holds more than `maxSize` bytes.
void readAll(int descriptor, std::size_t maxSize, RegularFileReader::Content& content) {
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            content.problem = Problem::Unreadable;
            return;
        }
        if (count == 0) return;
        content.bytes.insert(content.bytes.end(), buffer.begin(), buffer.begin() + count);
        // The check follows each chunk, so the bytes can pass maxSize by up to one 64 KiB chunk
        // before reading stops; read then discards them.
        if (content.bytes.size() > maxSize) {
            content.problem = Problem::TooLarge;
            return;
        }
    }
}

}  // namespace

RegularFileReader::Content RegularFileReader::read(const std::filesystem::path& path, std::size_t maxSize) {
    Content content;
    const OpenDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        // errno is taken right after the failed open, before any other library call can overwrite
        // it.
        content.problem = openingProblem(errno);
        return content;
    }
    struct stat status {};
    content.problem = ::fstat(file.get(), &status) == 0 ? kindProblem(status, maxSize) : Problem::Unreadable;
    if (content.problem != Problem::None) return content;
    content.bytes.reserve(static_cast<std::size_t>(status.st_size));
    readAll(file.get(), maxSize, content);
    // Partial data is dropped, so a caller never gets bytes together with a problem.
    if (content.problem != Problem::None) content.bytes.clear();
    return content;
}

}  // namespace platform
