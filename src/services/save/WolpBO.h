#pragma once

#include "platform/util/Value.h"

namespace services {

// Holds the data object of a value object: the very object that is saved. Anything but an object
// (a missing record's null among them) is replaced by a new empty object, so that the data can
// always be read and written.
class WolpBO {
public:
    explicit WolpBO(platform::Value data = platform::Value::null());

    // An object value; copies of it share the object.
    platform::Value data;
};

}  // namespace services
