/*
 * Tests named shared objects that hold keyed data as a Value, are fetched with getLocal, and are
 * saved as AMF3 files in the SharedObject::FOLDER subdirectory of application storage. The
 * fixture's stored() decodes a saved file and store() writes raw bytes there, so tests can check
 * both the saving and the loading side of the format. An object loads its file when its name is
 * first fetched, so store() is always called before that name's first getLocal. The tests cover
 * name rules, flush and clear, saving when the application exits, unreadable files, and a failing
 * flush.
 */
#include "platform/fs/SharedObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/app/NativeApplication.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/fs/File.h"
#include "platform/util/Error.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

namespace fs = std::filesystem;
using platform::SharedObject;
using platform::Value;

// Each test uses names of its own: shared objects live for the whole process.
struct SharedObjectTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    fs::path folder = storage.storageDirectory() / SharedObject::FOLDER;

    Value stored(const std::string& name) const {
        // Decodes whatever bytes are currently in the object's file under the folder.
        return platform::Amf3Reader::decode(platform::File((folder / name).string()).readBytes());
    }

    void store(const std::string& name, const platform::Bytes& bytes) const {
        // The path is built through File::resolvePath and written as raw bytes, without going
        // through any SharedObject.
        platform::File(folder.string()).resolvePath(name).writeBytes(bytes);
    }
};

TEST_F(SharedObjectTest, NamesAreLettersDigitsDotsUnderscoresAndHyphens) {
    // The bad names include an empty name, dot names, path separators, a space, a non-ASCII letter
    // and a control character; each must raise ArgumentError.
    for (const std::string bad : {"", ".", "..", "a/b", "../x", "a b", "é", "x\\y", "a\nb"}) {
        EXPECT_THROW(SharedObject::getLocal(bad), platform::ArgumentError) << '"' << bad << '"';
    }
    const auto object = SharedObject::getLocal("com.vorn.quartzmeadow.TrConsole-names_1");
    // Fetching the same name again returns the same shared pointer.
    EXPECT_EQ(SharedObject::getLocal("com.vorn.quartzmeadow.TrConsole-names_1"), object) << "one object per name";
}

TEST_F(SharedObjectTest, FlushWritesTheDataAndALaterStartReadsIt) {
    const auto object = SharedObject::getLocal("flushed-counter");
    EXPECT_EQ(object->data().size(), 0u);
    object->data().set("buildNO", 3);
    EXPECT_EQ(object->flush(), SharedObject::FLUSHED);
    EXPECT_EQ(stored("flushed-counter")["buildNO"].toInt(), 3);

    // The file is written before this name is first fetched, so getLocal loads it and the stored
    // key reads back as 7.
    store("stored-before-start", platform::Amf3Writer::encode(Value::object({{"buildNO", 7}})));
    EXPECT_EQ(SharedObject::getLocal("stored-before-start")->data().get("buildNO").toInt(), 7);

    // clear() empties the data and also deletes the saved file.
    object->clear();
    EXPECT_EQ(object->data().size(), 0u);
    EXPECT_FALSE(fs::exists(folder / "flushed-counter"));
}

TEST_F(SharedObjectTest, TheApplicationExitingSavesEveryObject) {
    // The previous application is kept so it can be restored, which stops later tests from seeing
    // the test instance.
    const auto previous = platform::NativeApplication::nativeApplication();
    const auto application = std::make_shared<platform::NativeApplication>();
    platform::NativeApplication::setNativeApplication(application);
    SharedObject::getLocal("saved-at-exit")->data().set("key", "value");
    // No flush is called; the exiting notification alone must save the object's data.
    application->notifyExiting();
    platform::NativeApplication::setNativeApplication(previous);
    EXPECT_EQ(stored("saved-at-exit")["key"].asString(), "value");
}

TEST_F(SharedObjectTest, AFileThatCannotBeReadIsTracedAndTheDataStartsEmpty) {
    // The first file holds bytes that do not decode. The second decodes to an integer rather than
    // an object. Each must leave the data empty and trace a line.
    store("corrupt", {0x0a, 0x0b, 0x01, 0x03});
    store("not-an-object", platform::Amf3Writer::encode(7));
    // Capture must start before the getLocal calls, because the file is read and traced on first
    // fetch.
    testsupport::TraceCapture trace;
    EXPECT_EQ(SharedObject::getLocal("corrupt")->data().size(), 0u);
    EXPECT_EQ(SharedObject::getLocal("not-an-object")->data().size(), 0u);
    EXPECT_TRUE(trace.contains("[SharedObject] corrupt cannot be read")) << ::testing::PrintToString(trace.lines());
    EXPECT_TRUE(trace.contains("[SharedObject] not-an-object cannot be read"));
}

TEST_F(SharedObjectTest, AFlushThatFailsIsError2130AndKeepsTheFile) {
    const auto object = SharedObject::getLocal("blocked");
    // A directory standing at the object's file path makes the flush fail; the failure is thrown
    // rather than returned as a status.
    fs::create_directories(folder / "blocked");
    try {
        object->flush();
        ADD_FAILURE() << "the flush was reported as done";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.errorID(), SharedObject::FLUSH_FAILED_ID);
        EXPECT_NE(error.message().find("blocked"), std::string::npos) << error.message();
    }
    // The failed flush left what was at the path in place.
    EXPECT_TRUE(fs::is_directory(folder / "blocked"));
}

}  // namespace
