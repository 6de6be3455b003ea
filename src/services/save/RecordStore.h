#pragma once

#include <memory>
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

protected:
    RecordStore() = default;
    RecordStore(const RecordStore&) = default;
    RecordStore& operator=(const RecordStore&) = default;
};

}  // namespace services
