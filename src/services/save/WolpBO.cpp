/*
 * Builds the holder of a value object's data: anything that is not an object becomes an empty
 * object, and in verbose mode incoming data that carries a truthy mark is traced.
 */
#include "services/save/WolpBO.h"

#include <utility>

#include "platform/app/Trace.h"
#include "services/save/WolpVO.h"

namespace services {

WolpBO::WolpBO(platform::Value data) : data(data.isObject() ? std::move(data) : platform::Value::object()) {
    const platform::Value& mark = this->data[WolpVO::MARK];
    if (WolpVO::verbose && mark.toBoolean()) platform::trace("[BO] receive data: " + mark.toString());
}

}  // namespace services
