/*
 * Keeps the whole file in mBytes. Opening in READ mode loads it unless it is larger than
 * MAX_READ_SIZE, and readObject decodes from mPosition onward; in WRITE mode writeObject appends
 * encoded values, which close hands to File::writeBytes in one call. mFile doubles as the open
 * flag that requireMode and bytesAvailable check.
 */
#include "platform/fs/FileStream.h"

#include <filesystem>
#include <string>
#include <utility>

#include "platform/fs/Amf3Error.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/util/Error.h"

namespace platform {

void FileStream::open(const File& file, FileMode mode) {
    close();
    mBytes.clear();
    mPosition = 0;
    mTooLarge = false;
    mWriteFailed = false;
    if (mode == FileMode::READ) {
        std::error_code error;
        // A size that cannot be read does not count as too large; readBytes then reports the real
        // error.
        const std::uintmax_t size = std::filesystem::file_size(file.nativePath(), error);
        mTooLarge = !error && size > MAX_READ_SIZE;
        if (!mTooLarge) mBytes = file.readBytes();
    }
    // Set only after readBytes returned, so a failed open leaves the stream closed.
    mFile = file;
    mMode = mode;
}

Value FileStream::readObject() {
    requireMode(FileMode::READ, "readObject");
    if (mTooLarge) throw Amf3Error(0, "the file is larger than " + std::to_string(MAX_READ_SIZE) + " bytes");
    Amf3Reader reader(mBytes, mPosition);
    Value value = reader.readValue();
    mPosition = reader.position();
    return value;
}

void FileStream::writeObject(const Value& value) {
    requireMode(FileMode::WRITE, "writeObject");
    try {
        Amf3Writer(mBytes).writeValue(value);
    } catch (...) {
        // A partly encoded value may remain in mBytes; the flag makes close drop everything
        // instead of writing it.
        mWriteFailed = true;
        throw;
    }
}

std::size_t FileStream::bytesAvailable() const noexcept {
    return mFile && mMode == FileMode::READ ? mBytes.size() - mPosition : 0;
}

void FileStream::close() {
    if (!mFile) return;
    const File file = *std::exchange(mFile, std::nullopt);
    Bytes bytes = std::exchange(mBytes, {});
    if (mMode == FileMode::WRITE && !mWriteFailed) file.writeBytes(bytes);
}

void FileStream::requireMode(FileMode mode, const char* operation) const {
    if (mFile && mMode == mode) return;
    throw IllegalOperationError(std::string("FileStream.") + operation + ": the stream is not open for " +
                                (mode == FileMode::READ ? "reading" : "writing"));
}

}  // namespace platform
