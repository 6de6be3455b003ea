/*
 * Checks FileStream's object round trip through a file in temporary application storage. Objects
 * written in WRITE mode reach the file only when the stream closes, and READ mode returns them in
 * order while bytesAvailable counts what is left. A value refused during writing discards the
 * whole pending write, so the earlier file survives. A file larger than MAX_READ_SIZE is refused
 * before any byte is decoded.
 */
#include "platform/fs/FileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/Amf3Error.h"
#include "platform/util/Error.h"
#include "support/TemporaryStorage.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::FileMode;
using platform::FileStream;
using platform::Value;

struct FileStreamTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    File file = File::applicationStorageDirectory().resolvePath("objects");
};

TEST_F(FileStreamTest, ObjectsWrittenAreReadBackInOrderOnceTheStreamCloses) {
    FileStream stream;
    stream.open(file, FileMode::WRITE);
    stream.writeObject(Value::object({{"bestScore", 42}, {"mGUID", "A-B"}, {"lastPlayDate", 1.7e12}}));
    stream.writeObject("second");
    // The file does not exist yet, so the written objects are still held by the stream.
    EXPECT_FALSE(file.exists()) << "nothing reaches the file before it closes";
    stream.close();

    stream.open(file, FileMode::READ);
    const Value record = stream.readObject();
    EXPECT_EQ(record["bestScore"].toInt(), 42);
    EXPECT_EQ(record["mGUID"].asString(), "A-B");
    EXPECT_EQ(record["lastPlayDate"].toNumber(), 1.7e12);
    // Bytes of the second object remain after the first is read; after the second is read, none
    // remain.
    EXPECT_GT(stream.bytesAvailable(), 0u);
    EXPECT_EQ(stream.readObject().asString(), "second");
    EXPECT_EQ(stream.bytesAvailable(), 0u);
    // Reading with zero bytes available throws Amf3Error rather than returning an empty value.
    EXPECT_THROW(stream.readObject(), platform::Amf3Error) << "reading past the last object";
    // A stream opened for READ refuses writes; after close it refuses reads too.
    EXPECT_THROW(stream.writeObject(1), platform::IllegalOperationError);
    stream.close();
    EXPECT_THROW(stream.readObject(), platform::IllegalOperationError);
}

TEST_F(FileStreamTest, AValueRefusedWhileWritingLeavesTheFileAsItWas) {
    FileStream stream;
    stream.open(file, FileMode::WRITE);
    stream.writeObject("old");
    stream.close();
    stream.open(file, FileMode::WRITE);
    stream.writeObject(1);
    // An empty key makes the whole object invalid, even though the "ok" entry before it was valid.
    EXPECT_THROW(stream.writeObject(Value::object({{"ok", 1}, {"", 2}})), platform::ArgumentError);
    // Reopening without a close drops the pending writes, including the accepted 1, so the file
    // still holds only "old".
    stream.open(file, FileMode::READ);
    EXPECT_EQ(stream.readObject().asString(), "old") << "neither a part nor an empty file was written";
    EXPECT_EQ(stream.bytesAvailable(), 0u);
}

TEST_F(FileStreamTest, AFileLargerThanTheLimitIsRefusedUnread) {
    std::ofstream(file.nativePath()).put('\n');
    // Grows the file to one byte past the limit without writing its content, so it is rejected on
    // size alone.
    fs::resize_file(file.nativePath(), FileStream::MAX_READ_SIZE + 1);
    FileStream stream;
    stream.open(file, FileMode::READ);
    try {
        stream.readObject();
        ADD_FAILURE() << "an oversized file was read";
    } catch (const platform::Amf3Error& error) {
        // Offset 0 shows the refusal came before any decoding.
        EXPECT_EQ(error.offset(), 0u);
    }
    // A missing file fails at open, not at the first read.
    EXPECT_THROW(stream.open(file.resolvePath("../missing"), FileMode::READ), platform::Error);
}

}  // namespace
