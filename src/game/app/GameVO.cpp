/*
 * Builds the root value object at start-up and registers it and its children with the record
 * store. init chooses between restoring and making a new player by whether the root record exists,
 * then runs each child's init in childClasses order. The root is kept in a function-local static,
 * which getInstance returns.
 */
#include "game/app/GameVO.h"

#include <string>
#include <utility>

#include "game/level/GrownManagerVO.h"
#include "services/save/BestRuns.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"

namespace game {

namespace {

std::shared_ptr<GameVO>& instance() {
    static std::shared_ptr<GameVO> vo;
    return vo;
}

}  // namespace

std::vector<GameVO::ChildClass> GameVO::childClasses() {
    return {
        {services::GameRecordVO::NAME, [](const platform::Value& data) { return services::GameRecordVO::init(data); }},
        {services::GameServerVO::NAME, [](const platform::Value& data) { return services::GameServerVO::init(data); }},
        {GrownManagerVO::NAME, [](const platform::Value& data) { return GrownManagerVO::init(data); }},
        {services::BestRuns::NAME, [](const platform::Value& data) { return services::BestRuns::init(data); }},
    };
}

std::shared_ptr<GameVO> GameVO::init(services::RecordStore& store, bool noSave) {
    return init(store, childClasses(), noSave);
}

std::shared_ptr<GameVO> GameVO::init(services::RecordStore& store, const std::vector<ChildClass>& children,
                                     bool noSave) {
    // Only an absent root record means a new player: one that exists but cannot be read (the
    // store sets it aside) starts afresh itself while every child comes back from its own record.
    if (!noSave && store.hasLocalFile(NAME)) {
        const platform::Value stored = store.getLocalFile(NAME);
        // A stored value whose toBoolean is false is replaced by newData(), yet the children below
        // are still restored from their own records.
        instance() = make<GameVO>(stored.toBoolean() ? stored : newData());
        restoreSave(store, children);
    } else {
        // Orphans are set aside before newUser registers the defaults, since the defaults are
        // saved under the same names and would lose the stored child records.
        if (!noSave) setAsideOrphans(store, children);
        instance() = make<GameVO>(newData());
        newUser(store, children);
    }
    // The root is registered after every child in both branches.
    store.addWolpVO(instance(), NAME);
    return instance();
}

platform::Value GameVO::newData() { return platform::Value::object({{"superDice", 100}}); }

const std::shared_ptr<GameVO>& GameVO::getInstance() noexcept { return instance(); }

GameVO::GameVO(platform::Value data) : WolpVO(std::string(NAME), std::move(data)) {}

void GameVO::restoreSave(services::RecordStore& store, const std::vector<ChildClass>& children) {
    for (const ChildClass& child : children) store.addWolpVO(child.init(store.getLocalFile(child.name)), child.name);
}

void GameVO::newUser(services::RecordStore& store, const std::vector<ChildClass>& children) {
    // Null data makes each child's init fall back to its defaults.
    for (const ChildClass& child : children) store.addWolpVO(child.init(platform::Value::null()), child.name);
}

void GameVO::setAsideOrphans(services::RecordStore& store, const std::vector<ChildClass>& children) {
    for (const ChildClass& child : children) {
        store.setAside(child.name, ORPHAN_SUFFIX, "a new player starts without a " + std::string(NAME) + " record");
    }
}

}  // namespace game
