#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/events/EventDispatcher.h"
#include "platform/util/Value.h"
#include "services/save/WolpBO.h"

namespace services {

// The base of every value object the game keeps between launches: a name and one data object of
// string keys (held by a WolpBO), which is exactly what is saved under that name. A subclass
// brings fresh or restored data up to date in update(), which runs once, right after
// construction: value objects are made with WolpVO::make, never directly.
class WolpVO : public vovuvuzo::EventDispatcher {
public:
    static constexpr std::string_view MARK = "__mark";
    // Traces the data operations: reading or writing a key that holds nothing, receiving marked data.
    static inline bool verbose = false;

    // Makes a value object of class T from the arguments of its constructor, then runs its update().
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        std::shared_ptr<T> vo = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<WolpVO&>(*vo).update();
        return vo;
    }

    WolpVO(std::string name, platform::Value data);

    // The data object itself (not a copy), brought up to date by beforeSave() and marked with
    // this object's name under MARK.
    platform::Value getSaveObject();
    // Stores the value under the key; new keys are allowed.
    void setParam(std::string_view key, platform::Value value);
    // The value under the key; null for an absent key.
    platform::Value getParam(std::string_view key) const;
    // Whether the key holds a value other than null or undefined.
    bool isExist(std::string_view key) const;

    // The name: also the record's name and its mark.
    const std::string& nameOfVO() const noexcept { return mNameOfVO; }

protected:
    // Brings the data up to date after construction; the base only traces "need override".
    virtual void update();
    // Brings the data up to date just before it is saved; the base does nothing.
    virtual void beforeSave() {}
    // Traces "[!]", this object's class with its namespaces, ":" and the message.
    void traceError(std::string_view message) const;

    WolpBO mBO;
    std::string mNameOfVO;
};

}  // namespace services
