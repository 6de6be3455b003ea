#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/util/Value.h"
#include "services/save/RecordStore.h"
#include "services/save/WolpVO.h"

namespace game {

// The root value object: at start-up, init restores the stored player, or makes a new one, and
// registers every value object with the record store. The record "GameVO" alone decides: when it
// is present (and saving is not switched off) each child value object is restored from its own
// record (defaults where that is missing or unreadable), even when the root record itself cannot
// be read; only when it is absent does every value object start from its defaults, and then the
// child records found without it are set aside first (under their names with ORPHAN_SUFFIX), since
// the defaults are saved over them. Its own data holds "superDice".
class GameVO : public services::WolpVO {
public:
    static constexpr std::string_view NAME = "GameVO";
    static constexpr std::string_view ORPHAN_SUFFIX = ".orphan";

    // A class of child value object: its record name and its static init, which makes the class's
    // one instance over a stored object (or over its defaults for null).
    struct ChildClass {
        std::string_view name;
        std::function<std::shared_ptr<services::WolpVO>(const platform::Value& data)> init;
    };

    // The child value objects, in the order they are restored and registered.
    static std::vector<ChildClass> childClasses();

    // Restores or creates the value objects of childClasses(), then this one, registering each with
    // the store; returns the instance. With `noSave` the stored records are ignored.
    static std::shared_ptr<GameVO> init(services::RecordStore& store, bool noSave = false);
    // The same over the given child classes.
    static std::shared_ptr<GameVO> init(services::RecordStore& store, const std::vector<ChildClass>& children,
                                        bool noSave = false);
    // The instance; null before init.
    static const std::shared_ptr<GameVO>& getInstance() noexcept;

    explicit GameVO(platform::Value data);

protected:
    void update() override {}

private:
    // The data of a new root value object.
    static platform::Value newData();
    static void restoreSave(services::RecordStore& store, const std::vector<ChildClass>& children);
    static void newUser(services::RecordStore& store, const std::vector<ChildClass>& children);
    static void setAsideOrphans(services::RecordStore& store, const std::vector<ChildClass>& children);
};

}  // namespace game
