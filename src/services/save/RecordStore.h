#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/util/Value.h"

namespace services {

class WolpVO;

// Where the value objects are kept between launches: one stored object per name.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Whether something is stored under `name`, readable or not.
    virtual bool hasLocalFile(std::string_view name) = 0;
    // The object stored under `name`, or null when there is none or it cannot be read.
    virtual platform::Value getLocalFile(std::string_view name) = 0;
    // Keeps `vo` from now on under `name`, replacing a value object registered under that name.
    virtual void addWolpVO(std::shared_ptr<WolpVO> vo, std::string_view name) = 0;
    // Moves what is stored under `name`, when there is something, out of the way of a value object
    // that is registered under that name without having been made from it, so that nothing stored
    // is replaced unseen: it is kept under the name followed by `suffix`, which says why, and
    // traced with `reason`.
    virtual void setAside(std::string_view name, std::string_view suffix, const std::string& reason) = 0;

protected:
    RecordStore() = default;
    RecordStore(const RecordStore&) = default;
    RecordStore& operator=(const RecordStore&) = default;
};

}  // namespace services
