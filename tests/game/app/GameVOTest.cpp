/*
 * Tests GameVO::init against a FakeRecordStore. The cases cover which value objects come back from
 * stored records and which get defaults, which records are set aside as orphans, the order of
 * registration, the first save, and the default child set. children() puts FakeChild in place of
 * two records, so restored data ("from": "file") can be told apart from defaults ("from":
 * "defaults"). GrownManagerVO stays the real class. TraceCapture objects keep the traces of
 * loading out of the test output.
 */
#include "game/app/GameVO.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/level/GrownManagerVO.h"
#include "platform/util/Value.h"
#include "services/save/BestRuns.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"
#include "services/save/WolpVO.h"
#include "support/FakeRecordStore.h"
#include "support/TraceCapture.h"

namespace {

using game::GameVO;
using platform::Value;
using services::WolpVO;

// A child value object whose defaults say where its data came from.
class FakeChild : public WolpVO {
public:
    FakeChild(std::string name, Value data) : WolpVO(std::move(name), std::move(data)) {}

    // Nullish data, whether absent or stored as null, is replaced by a defaults object. Any other
    // data is kept as stored, which is what isRestored reads.
    static std::shared_ptr<WolpVO> init(std::string_view name, const Value& data) {
        return make<FakeChild>(std::string(name), data.isNullish() ? Value::object({{"from", "defaults"}}) : data);
    }

protected:
    // Empty, so the child's data stays exactly as init gave it.
    void update() override {}
};

// Record names with a factory from record data. GameVO::init receives these in place of the
// default children that the last test loads.
std::vector<GameVO::ChildClass> children() {
    return {
        {"GameRecordVO", [](const Value& data) { return FakeChild::init("GameRecordVO", data); }},
        {"GameServerVO", [](const Value& data) { return FakeChild::init("GameServerVO", data); }},
        {"GrownManagerVO", [](const Value& data) { return game::GrownManagerVO::init(data); }},
    };
}

const std::vector<std::string> ALL_RECORDS{"GameVO", "GameRecordVO", "GameServerVO", "GrownManagerVO"};

// A record as the store keeps it, marked as coming from the file.
Value storedRecord(const std::string& name) {
    return Value::object({{"from", "file"}, {"superDice", 7}, {"exp_1", 3}, {"__mark", name}});
}

// Whether the registered value object's data is the stored record of its name.
bool isRestored(const testsupport::FakeRecordStore& store, const std::string& name) {
    return store.registeredVO(name)->getParam("from") == Value("file");
}

TEST(GameVO, RestoresOrCreatesEveryValueObjectAsTheRootRecordDecides) {
    // A missing root record sets every stored child aside and gives all defaults. A root stored as
    // null keeps its children restored and sets nothing aside. noSave restores nothing.
    const struct {
        const char* situation;
        std::vector<std::string> stored;
        bool noSave;
        std::set<std::string> restored;
        // Stored records that cannot be read.
        std::vector<std::string> damaged = {};
        // Stored records set aside before the defaults replace them.
        std::set<std::string> orphans = {};
    } cases[] = {
        {"first launch", {}, false, {}},
        {"everything stored", ALL_RECORDS, false, {"GameVO", "GameRecordVO", "GameServerVO", "GrownManagerVO"}},
        {"settings missing", {"GameVO", "GameRecordVO", "GrownManagerVO"}, false,
         {"GameVO", "GameRecordVO", "GrownManagerVO"}},
        {"root record missing", {"GameRecordVO", "GameServerVO", "GrownManagerVO"}, false, {}, {},
         {"GameRecordVO", "GameServerVO", "GrownManagerVO"}},
        {"root and settings missing", {"GameRecordVO", "GrownManagerVO"}, false, {}, {},
         {"GameRecordVO", "GrownManagerVO"}},
        {"saving switched off", ALL_RECORDS, true, {}},
        {"root record unreadable", ALL_RECORDS, false, {"GameRecordVO", "GameServerVO", "GrownManagerVO"}, {"GameVO"}},
        {"player record unreadable", ALL_RECORDS, false, {"GameVO", "GameServerVO", "GrownManagerVO"},
         {"GameRecordVO"}},
        {"root and tier records unreadable", ALL_RECORDS, false, {"GameRecordVO", "GameServerVO"},
         {"GameVO", "GrownManagerVO"}},
    };
    const testsupport::TraceCapture quiet;
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        // A fresh store for each case, so records and registrations never carry over.
        testsupport::FakeRecordStore store;
        for (const std::string& name : example.stored) store.records[name] = storedRecord(name);
        // Damaged records are stored as null, which FakeChild::init treats as nullish.
        for (const std::string& name : example.damaged) store.records[name] = Value::null();

        const std::shared_ptr<GameVO> root = GameVO::init(store, children(), example.noSave);
        EXPECT_EQ(root, GameVO::getInstance());
        // The same in every case: the children in the order given, then the root last.
        EXPECT_EQ(store.registeredNames(), (std::vector<std::string>{"GameRecordVO", "GameServerVO", "GrownManagerVO",
                                                                      "GameVO"}));
        for (const std::string& name : ALL_RECORDS) {
            EXPECT_EQ(isRestored(store, name), example.restored.count(name) == 1) << name;
            // An orphan sits under the record's name followed by GameVO::ORPHAN_SUFFIX.
            const auto orphan = store.records.find(name + std::string(GameVO::ORPHAN_SUFFIX));
            EXPECT_EQ(orphan != store.records.end(), example.orphans.count(name) == 1) << name << " set aside";
            if (orphan != store.records.end()) {
                // The orphan keeps the set-aside record's contents, identified by its __mark.
                EXPECT_EQ(orphan->second["__mark"], Value(name));
            }
        }
        EXPECT_EQ(store.registeredVO("GrownManagerVO"), game::GrownManagerVO::getInstance());
        // 7 comes only from storedRecord, and 100 is the root's default.
        const int expectedDice = example.restored.count("GameVO") ? 7 : 100;
        EXPECT_EQ(root->getParam("superDice"), Value(expectedDice));
    }
}

TEST(GameVO, TheFirstSaveWritesFourMarkedRecords) {
    const testsupport::TraceCapture quiet;
    testsupport::FakeRecordStore store;
    GameVO::init(store, children());
    store.save();
    // With nothing stored, one save writes the root and its three children and nothing else.
    ASSERT_EQ(store.records.size(), 4u);
    EXPECT_EQ(store.records["GameVO"]["superDice"], Value(100));
    for (const std::string& name : ALL_RECORDS) EXPECT_EQ(store.records[name]["__mark"], Value(name)) << name;
    // A tier count never stored is saved as its default of 0.
    EXPECT_EQ(store.records["GrownManagerVO"]["exp_6"], Value(0));
}

TEST(GameVO, TheGameKeepsThePlayerRecordTheSettingsTheTierCountsAndTheBestRuns) {
    const testsupport::TraceCapture quiet;
    testsupport::FakeRecordStore store;
    store.records["GameVO"] = Value::object({{"superDice", 100}});
    store.records["GrownManagerVO"] = Value::object({{"exp_5", 2}});
    // No children argument: the real GameRecordVO, GameServerVO and GrownManagerVO are loaded,
    // plus BestRuns, and the root is still registered last.
    GameVO::init(store);
    EXPECT_EQ(store.registeredNames(), (std::vector<std::string>{"GameRecordVO", "GameServerVO", "GrownManagerVO",
                                                                  "BestRuns", "GameVO"}));
    EXPECT_EQ(store.registeredVO("GameRecordVO"), services::GameRecordVO::getInstance());
    EXPECT_EQ(store.registeredVO("GameServerVO"), services::GameServerVO::getInstance());
    // Its record is missing, so its default interval of 150 applies.
    EXPECT_EQ(services::GameServerVO::getInstance()->inter_interval(), 150) << "its file missing: the defaults";
    // Read from the stored exp_5 of 2.
    EXPECT_EQ(game::GrownManagerVO::getInstance()->getExp(5), 2);
    ASSERT_NE(services::BestRuns::getInstance(), nullptr);
    EXPECT_EQ(store.registeredVO("BestRuns"), services::BestRuns::getInstance());
    EXPECT_TRUE(services::BestRuns::getInstance()->runs().empty()) << "its file missing: no runs";
}

}  // namespace
