/*
 * Implements the base value object's access to its data. Reads and writes go straight to the
 * object held by mBO. getSaveObject runs beforeSave, stamps the name under MARK and hands out that
 * same object.
 */
#include "services/save/WolpVO.h"

#include <typeinfo>

#include "platform/app/Trace.h"
#include "platform/util/QualifiedClassName.h"

namespace services {

WolpVO::WolpVO(std::string name, platform::Value data) : mBO(std::move(data)), mNameOfVO(std::move(name)) {}

platform::Value WolpVO::getSaveObject() {
    beforeSave();
    // The mark is rewritten on every save, so the stored record always carries this object's name,
    // whatever the data held under MARK before.
    mBO.data.asObject().set(MARK, mNameOfVO);
    return mBO.data;
}

void WolpVO::setParam(std::string_view key, platform::Value value) {
    if (verbose && !isExist(key)) platform::trace("[!] try to set (not exist) " + std::string(key));
    mBO.data.asObject().set(key, std::move(value));
}

platform::Value WolpVO::getParam(std::string_view key) const {
    if (verbose && !isExist(key)) platform::trace("[!] not found " + std::string(key));
    const platform::Value& value = mBO.data[key];
    // An undefined key comes back as null, so callers see a single value for an absent key.
    return value.isUndefined() ? platform::Value::null() : value;
}

bool WolpVO::isExist(std::string_view key) const { return !mBO.data[key].isNullish(); }

void WolpVO::update() { platform::trace("need override"); }

void WolpVO::traceError(std::string_view message) const {
    platform::trace("[!] " + platform::qualifiedClassName(typeid(*this)) + " : " + std::string(message));
}

}  // namespace services
