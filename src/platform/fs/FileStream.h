#pragma once

#include <cstddef>
#include <optional>

#include "platform/fs/File.h"
#include "platform/fs/FileMode.h"
#include "platform/util/Value.h"

namespace platform {

// A file opened for reading or writing AMF3 objects, as the runtime's file stream serialises
// them. Reading loads the file when it opens; each readObject reads the next value. Writing
// collects the values and puts them in the file atomically when the stream closes (File's
// writeBytes), so the file holds either its old content or everything written, never a part:
// once a writeObject has failed, closing writes nothing. Opening a stream that is open closes it
// first. Main thread only.
class FileStream {
public:
    // Object data of record files and shared objects is small; a larger file is refused unread.
    static constexpr std::size_t MAX_READ_SIZE = 1u << 20;

    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    // A stream dropped while open for writing writes nothing.
    ~FileStream() = default;

    // READ: the errors of File::readBytes (3003 missing, 3006 a folder, 2038 unreadable).
    void open(const File& file, FileMode mode);
    // The next value. Amf3Error when the data is not a whole value, or when the file is larger
    // than MAX_READ_SIZE (at byte 0); IllegalOperationError when not open for reading.
    Value readObject();
    // IllegalOperationError when not open for writing; ArgumentError for a value that cannot be
    // written as AMF3 (Amf3Writer), after which the stream writes nothing when it closes.
    void writeObject(const Value& value);
    // The bytes not read yet (0 when not open for reading).
    std::size_t bytesAvailable() const noexcept;
    // Ends reading, or writes what was written (Error 2038 on failure, the old file unchanged).
    // Does nothing when not open.
    void close();

private:
    void requireMode(FileMode mode, const char* operation) const;

    std::optional<File> mFile;
    FileMode mMode = FileMode::READ;
    Bytes mBytes;
    std::size_t mPosition = 0;
    bool mTooLarge = false;
    bool mWriteFailed = false;
};

}  // namespace platform
