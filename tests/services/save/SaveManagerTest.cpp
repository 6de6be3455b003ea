/*
 * Exercises the save manager singleton against a temporary storage folder, a manual clock and a
 * captured trace. Value objects are registered under file names. A 3000 ms timer, the
 * application's deactivate and exit events, and direct calls write them as AMF3 files, and
 * getLocalFile reads those files back. The fixture installs an application object of its own and
 * resets the manager before and after each test, so no registration or timer carries over between
 * tests. Timer ticks happen only when the fixture advances the clock, runs due timers and then
 * waits for the worker's writes. Outcomes are checked through the folder's contents and the trace
 * lines.
 */
#include "services/save/SaveManager.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/NativeApplication.h"
#include "platform/app/TimerQueue.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/util/NativeEvent.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"
#include "support/FileSizeLimit.h"
#include "support/ManualTime.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"
#include "support/FolderContents.h"

namespace savetest {

// A value object with its data as given, counting how often it is saved.
class PlainVO : public services::WolpVO {
public:
    PlainVO(std::string name, platform::Value data) : WolpVO(std::move(name), std::move(data)) {}
    // Counted by beforeSave, so a test can tell how many times the manager saved this object.
    int saves = 0;

protected:
    // An empty update leaves the data exactly as given, so stored files show only what the test
    // put in plus the mark.
    void update() override {}
    void beforeSave() override { ++saves; }
};

}  // namespace savetest

namespace {

namespace fs = std::filesystem;
using testsupport::contentOf;
using testsupport::namesIn;
using platform::NativeApplication;
using platform::Value;
using savetest::PlainVO;
using services::SaveManager;

// Same order as registerFirstStart, so registered[i] is always saved under RECORDS[i].
const std::vector<std::string> RECORDS{"GameRecordVO", "GameServerVO", "GrownManagerVO", "GameVO"};

// A fresh save manager on the manual clock, over a storage directory of its own and an
// application object of its own (for deactivate and exit).
struct SaveManagerTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    testsupport::ManualTime time;
    testsupport::TraceCapture trace;
    // The folder every stored and store call reads from or writes to.
    fs::path folder = storage.storageDirectory();
    // Kept so TearDown can put back whatever application object was installed before this test.
    std::shared_ptr<NativeApplication> previousApplication = NativeApplication::nativeApplication();
    // Receives the DEACTIVATE events and the notifyExiting call made by these tests.
    std::shared_ptr<NativeApplication> application = std::make_shared<NativeApplication>();

    // The test's application is installed before the reset, so the fresh manager starts with no
    // registration or timer left from an earlier test.
    void SetUp() override {
        NativeApplication::setNativeApplication(application);
        SaveManager::reset();
    }
    // The manager is reset first, dropping its registrations and timer, and only then is the
    // earlier application put back.
    void TearDown() override {
        SaveManager::reset();
        NativeApplication::setNativeApplication(previousApplication);
    }

    SaveManager& manager() { return SaveManager::getInstance(); }

    // Lets the manual clock run, then waits for the worker's writes.
    void waitMilliseconds(double milliseconds) {
        time.clock().advanceBy(milliseconds);
        // Due timers run only here. The writes they start go to the worker, so finishWrites must
        // come before any file is checked.
        platform::TimerQueue::runDue();
        manager().finishWrites();
    }

    // The four value objects of a first start, registered in the game's order.
    std::vector<std::shared_ptr<services::WolpVO>> registerFirstStart() {
        // The first two start from null data through their own init. The two PlainVOs start with
        // one member each, so the files show both kinds.
        std::vector<std::shared_ptr<services::WolpVO>> registered{
            services::GameRecordVO::init(Value::null()), services::GameServerVO::init(Value::null()),
            services::WolpVO::make<PlainVO>("GrownManagerVO", Value::object({{"exp_1", 0}})),
            services::WolpVO::make<PlainVO>("GameVO", Value::object({{"superDice", 100}}))};
        for (std::size_t i = 0; i < registered.size(); ++i) manager().addWolpVO(registered[i], RECORDS[i]);
        return registered;
    }

    // Decodes the file directly with the AMF3 reader, not through getLocalFile.
    Value stored(const std::string& name) const {
        return platform::Amf3Reader::decode(platform::File((folder / name).string()).readBytes());
    }

    // Plants raw bytes as the named file, such as an old or a corrupt record, before the manager
    // touches it.
    void store(const std::string& name, const platform::Bytes& bytes) const {
        platform::File((folder / name).string()).writeBytes(bytes);
    }

    // Sends an event of the given type through this test's application, which the manager listens
    // to.
    void dispatch(const char* type) const {
        platform::NativeEvent event(type);
        application->dispatchEvent(event);
    }
};

TEST_F(SaveManagerTest, TheTimerWritesEveryRegisteredRecordEvery3000Ms) {
    const auto registered = registerFirstStart();
    // The clock is cumulative: 2999 and then 1 puts the first tick at exactly 3000 ms.
    waitMilliseconds(2999);
    for (const std::string& name : RECORDS) EXPECT_FALSE(fs::exists(folder / name)) << name << " before 3000 ms";
    waitMilliseconds(1);
    for (std::size_t i = 0; i < RECORDS.size(); ++i) {
        const Value record = stored(RECORDS[i]);
        EXPECT_EQ(record["__mark"], Value(RECORDS[i]));
        EXPECT_EQ(registered[i]->getParam("__mark"), Value(RECORDS[i])) << "the data in memory is marked too";
    }
    EXPECT_EQ(stored("GameVO")["superDice"], Value(100));
    // GameServerVO was registered with null data, so the stored 150 comes from its own init.
    EXPECT_EQ(stored("GameServerVO")["inter_interval"], Value(150));
    // Whatever GUID init chose is the one on disk.
    EXPECT_EQ(stored("GameRecordVO")["mGUID"], registered[0]->getParam("mGUID"));

    // Changed after the first tick; the tick at 6000 ms must carry the new value.
    registered[3]->setParam("superDice", 7);
    waitMilliseconds(3000);
    EXPECT_EQ(stored("GameVO")["superDice"], Value(7)) << "every tick writes again";
}

TEST_F(SaveManagerTest, ARecordWrittenIsReadBackWithItsMembersAndMark) {
    const auto vo = services::WolpVO::make<PlainVO>(
        "GameVO", Value::object({{"int", -5}, {"big", 1.7e12}, {"text", "é"}, {"flag", true}, {"fraction", 0.25}}));
    manager().addWolpVO(vo, "GameVO");
    waitMilliseconds(3000);
    const Value read = manager().getLocalFile("GameVO");
    ASSERT_TRUE(read.isObject());
    // The five members given plus the __mark added at save make six.
    EXPECT_EQ(read.asObject().size(), 6u);
    // getSaveObject here only counts and marks again, so comparing against it covers every member,
    // __mark included.
    for (const auto& [key, value] : vo->getSaveObject().asObject().properties()) EXPECT_EQ(read[key], value) << key;
}

TEST_F(SaveManagerTest, RegisteringANameAgainReplacesTheEntryAndKeepsOneTimer) {
    const auto first = services::WolpVO::make<PlainVO>("GameVO", Value::object({{"which", "first"}}));
    const auto second = services::WolpVO::make<PlainVO>("GameVO", Value::object({{"which", "second"}}));
    manager().addWolpVO(first, "GameVO");
    // Second registration at 1000 ms. The check at 3000 ms is only 2000 ms after it, so a save by
    // then comes from the first registration's timer.
    waitMilliseconds(1000);
    manager().addWolpVO(second, "GameVO");
    waitMilliseconds(2000);
    EXPECT_EQ(stored("GameVO")["which"], Value("second"));
    // Replaced before any tick, so never saved.
    EXPECT_EQ(first->saves, 0);
    EXPECT_EQ(second->saves, 1) << "one timer, started by the first registration";
}

TEST_F(SaveManagerTest, DeactivatingAndExitingWriteAtOnce) {
    const auto vo = services::WolpVO::make<PlainVO>("GameRecordVO", Value::object({{"bestScore", 1}}));
    manager().addWolpVO(vo, "GameRecordVO");
    dispatch(NativeApplication::DEACTIVATE);
    // The deactivation write may still be on the worker, so it is awaited before reading.
    manager().finishWrites();
    EXPECT_EQ(stored("GameRecordVO")["bestScore"], Value(1)) << "written on deactivation, before any tick";
    vo->setParam("bestScore", 2);
    // This write of 2 is left pending on purpose. The exit write of 3 must land after it, or the
    // file would end at 2.
    dispatch(NativeApplication::DEACTIVATE);
    vo->setParam("bestScore", 3);
    application->notifyExiting();
    EXPECT_EQ(stored("GameRecordVO")["bestScore"], Value(3)) << "written at exit, after the worker's writes";
}

TEST_F(SaveManagerTest, AFailedWriteIsTracedKeepsTheOldFileAndIsRetriedNextTick) {
    // 4096 characters make the encoded file larger than the 1024-byte limit below, so that write
    // fails.
    const auto vo = services::WolpVO::make<PlainVO>("GameVO", Value::object({{"text", std::string(4096, 'x')}}));
    // An existing file whose bytes the failed write must leave in place.
    store("GameVO", platform::Amf3Writer::encode(Value::object({{"old", true}})));
    const std::string oldBytes = contentOf(folder / "GameVO");
    manager().addWolpVO(vo, "GameVO");
    {
        // The limit holds only inside this block: the tick at 3000 ms runs under it, and the one
        // at 6000 ms does not.
        testsupport::FileSizeLimit limit(1024);
        waitMilliseconds(3000);
    }
    EXPECT_EQ(contentOf(folder / "GameVO"), oldBytes);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"GameVO"}) << "no temporary file is left";
    EXPECT_TRUE(trace.contains("[SaveManager] GameVO not saved: Error #2038")) << ::testing::PrintToString(trace.lines());
    // The trace also names the full path of the file.
    EXPECT_TRUE(trace.contains((folder / "GameVO").string()));
    // The tick at 6000 ms, with no limit, writes all 4096 characters.
    waitMilliseconds(3000);
    EXPECT_EQ(stored("GameVO")["text"].asString().size(), 4096u) << "the next tick writes it";
}

// A read-only folder fails every save the same way: traced once, not every 3000 ms, while a new
// failure, or a failure after a save, is traced again.
TEST_F(SaveManagerTest, AFailureLikeTheFilesLastIsTracedOnceUntilTheFileIsSaved) {
    // The 4096-character text is larger than the 1024-byte limit used in the SizeLimit rows.
    const auto vo = services::WolpVO::make<PlainVO>("GameVO", Value::object({{"text", std::string(4096, 'x')}}));
    manager().addWolpVO(vo, "GameVO");
    // None lets the save succeed, SizeLimit caps files at 1024 bytes, and FolderInItsPlace puts a
    // directory where the file goes.
    enum class Hindrance { None, SizeLimit, FolderInItsPlace };
    // Each row gives its label (also saved as the "save" member), what hinders the write, whether
    // it goes through saveAtExit instead of a tick, and how many not-saved lines it adds. For
    // example, rows 1 to 3 hit the same size failure and trace once in all, while row 4 is a
    // different failure and traces again.
    const struct {
        const char* save;
        Hindrance hindrance;
        bool atExit;
        long traced;
    } saves[] = {
        {"too large", Hindrance::SizeLimit, false, 1},
        {"too large again", Hindrance::SizeLimit, false, 0},
        {"too large at exit", Hindrance::SizeLimit, true, 0},
        {"a folder in its place", Hindrance::FolderInItsPlace, false, 1},
        {"a folder in its place again", Hindrance::FolderInItsPlace, false, 0},
        {"saved", Hindrance::None, false, 0},
        {"too large once saved", Hindrance::SizeLimit, false, 1},
        {"saved at exit", Hindrance::None, true, 0},
        {"too large once saved at exit", Hindrance::SizeLimit, false, 1},
    };
    for (const auto& [save, hindrance, atExit, traced] : saves) {
        SCOPED_TRACE(save);
        // The label changes the data, so a successful row can be recognised when it is read back.
        vo->setParam("save", save);
        // Only lines added by this row are counted, from this index on.
        const auto seen = static_cast<std::ptrdiff_t>(trace.lines().size());
        // The directory is made before the save and removed after it, so the next row finds the
        // path free.
        if (hindrance == Hindrance::FolderInItsPlace) fs::create_directory(folder / "GameVO");
        {
            // The optional holds a limit only for SizeLimit rows, and the limit ends when the
            // block closes.
            std::optional<testsupport::FileSizeLimit> limit;
            if (hindrance == Hindrance::SizeLimit) limit.emplace(1024);
            // saveAtExit writes on this thread. The other path advances to the next tick and waits
            // for the worker.
            atExit ? manager().saveAtExit() : waitMilliseconds(3000);
        }
        const auto notSaved = [](const std::string& line) { return line.starts_with("[SaveManager] GameVO not saved"); };
        EXPECT_EQ(std::count_if(trace.lines().begin() + seen, trace.lines().end(), notSaved), traced)
            << ::testing::PrintToString(trace.lines());
        if (hindrance == Hindrance::FolderInItsPlace) fs::remove(folder / "GameVO");
        // Only unhindered rows wrote the file, so only they are read back.
        if (hindrance == Hindrance::None) {
            EXPECT_EQ(stored("GameVO")["save"], Value(save));
        }
    }
}

TEST_F(SaveManagerTest, ARecordSetAsideIsKeptUnderItsSuffixWithATraceAndAMissingOneIsLeftAlone) {
    // These bytes are only checked to arrive unchanged under the new name.
    store("GameRecordVO", {0x0a, 0x0b, 0x01, 0x01});
    const std::string kept = contentOf(folder / "GameRecordVO");
    // The file takes its name plus the suffix, and a trace line gives the reason.
    manager().setAside("GameRecordVO", ".orphan", "its root is missing");
    // GameServerVO has no file, so this call moves nothing and adds no trace line.
    manager().setAside("GameServerVO", ".orphan", "its root is missing");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"GameRecordVO.orphan"});
    EXPECT_EQ(contentOf(folder / "GameRecordVO.orphan"), kept);
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"[SaveManager] GameRecordVO is kept apart: its root is missing; "
                                                      "set aside as GameRecordVO.orphan"});
}

TEST_F(SaveManagerTest, AReadOnlyDirectoryKeepsTheOldFiles) {
    const auto registered = registerFirstStart();
    // Written on this thread: the child below has no copy of a worker thread.
    manager().saveAtExit();
    // Contents taken before the folder becomes read-only, to compare after the failed save.
    std::vector<std::string> before;
    for (const std::string& name : RECORDS) before.push_back(contentOf(folder / name));
    // Every object is changed, so any write that got through would alter its file.
    for (const auto& vo : registered) vo->setParam("changed", true);
    // All write bits go; read and search stay, so the old files can still be read.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Others may search the data home, so a child that has left root can still reach the folder.
    fs::permissions(storage.dataHome(), fs::perms::others_exec, fs::perm_options::add);
    // Read-only folders do not stop the superuser: then an unprivileged child saves.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            manager().save();
            manager().finishWrites();
            std::_Exit(trace.contains("not saved: Error #2038") ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    // Byte for byte as before the child's save.
    for (std::size_t i = 0; i < RECORDS.size(); ++i) EXPECT_EQ(contentOf(folder / RECORDS[i]), before[i]) << RECORDS[i];
    // Only the four record files remain, so no temporary file was left either.
    EXPECT_EQ(namesIn(folder).size(), RECORDS.size());
}

TEST_F(SaveManagerTest, AMissingFileOrAnOddNameGivesNullAndCreatesNothing) {
    // The folder exists and is empty, so null comes from a missing file and not from a missing
    // folder.
    fs::create_directories(folder);
    // None of these names is an existing file in the folder; each must read as null.
    for (const std::string name : {"GameVO", "", ".", "..", "a/GameVO"}) {
        EXPECT_TRUE(manager().getLocalFile(name).isNull()) << '"' << name << '"';
    }
    // The reads created nothing, not even a set-aside copy.
    EXPECT_TRUE(namesIn(folder).empty());
    // Missing and odd names are not traced, unlike corrupt files.
    EXPECT_TRUE(trace.lines().empty()) << ::testing::PrintToString(trace.lines());
    // A name that leads out of the folder is refused with ArgumentError when registered.
    EXPECT_THROW(manager().addWolpVO(services::WolpVO::make<PlainVO>("x", Value::object()), "../x"),
                 platform::ArgumentError);
}

// Containers nested `depth` deep in an object.
platform::Bytes nestedObject(int depth) {
    // One empty object is level 1.
    Value value = Value::object();
    // Each pass wraps the value under "n". Depth 3 gives {n:{n:{}}}, which is three objects.
    for (int level = 1; level < depth; ++level) value = Value::object({{"n", value}});
    return platform::Amf3Writer::encode(value);
}

TEST_F(SaveManagerTest, ACorruptFileIsTracedSetAsideAndReadsAsNull) {
    // A valid one-member object, the base of the truncated and doubled cases.
    const platform::Bytes whole = platform::Amf3Writer::encode(Value::object({{"superDice", 100}}));
    platform::Bytes twoObjects = whole;
    // Two whole encodings back to back; the bytes after the first object make the file unreadable.
    twoObjects.insert(twoObjects.end(), whole.begin(), whole.end());
    const struct {
        const char* name;
        platform::Bytes content;
    } cases[] = {
        {"truncated", platform::Bytes(whole.begin(), whole.end() - 3)},
        {"bad marker", {0x0a, 0x0b, 0x01, 0x03, 'a', 0x42, 0x01}},
        {"not an object", platform::Amf3Writer::encode("GameVO")},
        {"two objects", twoObjects},
        {"empty", {}},
        {"over 1 MiB", platform::Amf3Writer::encode(Value::object({{"s", std::string(1u << 20, 'x')}}))},
        {"nested deeper than 32", nestedObject(33)},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        store("GameVO", content);
        EXPECT_TRUE(manager().getLocalFile("GameVO").isNull());
        EXPECT_FALSE(fs::exists(folder / "GameVO")) << "moved away, so defaults never overwrite it unread";
        // The set-aside copy holds exactly the planted bytes.
        EXPECT_EQ(contentOf(folder / "GameVO.corrupt"), std::string(content.begin(), content.end()));
        EXPECT_TRUE(trace.contains("[SaveManager] GameVO cannot be read")) << ::testing::PrintToString(trace.lines());
        // Removed so the next case's copy can use the same .corrupt name.
        fs::remove(folder / "GameVO.corrupt");
    }
    // After the loop no GameVO file is left, so this is the missing-file null.
    EXPECT_TRUE(manager().getLocalFile("GameVO").isNull());

    // A one-byte file is also corrupt. With a directory already named GameVO.corrupt, the copy has
    // to take the next free name.
    store("GameVO", {0x01});
    fs::create_directories(folder / "GameVO.corrupt");
    EXPECT_TRUE(manager().getLocalFile("GameVO").isNull());
    EXPECT_TRUE(fs::exists(folder / "GameVO.corrupt-2")) << "an earlier copy set aside is kept";

    // 32 levels are accepted; the case of 33 above was refused.
    store("GameVO", nestedObject(32));
    EXPECT_TRUE(manager().getLocalFile("GameVO").isObject()) << "32 levels are read";
}

}  // namespace
