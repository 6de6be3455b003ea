/*
 * Implements the dynamic value's conversions, typed access and strict equality, and the property
 * store of objects. ValueObject keeps its properties in a vector in insertion order and, once it
 * holds more than SCANNED_SIZE, also a name-to-place hash index that set, remove and find keep in
 * step with the vector. Conversions of arrays to number and text go through ConversionGuard, a
 * thread-local stack of arrays being converted, so an array that contains itself ends the
 * recursion. Missing properties and elements come back as a reference to one shared undefined
 * value.
 */
#include "platform/util/Value.h"

#include <algorithm>
#include <cmath>

#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace platform {

namespace {
// The shared undefined handed out by reference from get and operator[] when nothing is found, so
// those lookups can return references without a Value to point at.
const Value kUndefined;

// Objects of up to this many properties are scanned: at that size a scan is as fast as an index.
constexpr std::size_t SCANNED_SIZE = 16;

// Called by the as... accessors before std::get; being [[noreturn]], a failed check never reaches
// the std::get below it.
[[noreturn]] void wrongKind(const char* expected) {
    throw TypeError(std::string("Type Coercion failed: value is not ") + expected);
}

// The arrays whose conversion is under way on this thread. An array that contains itself (directly
// or through other arrays) converts that inner occurrence as an empty element, as the runtime's
// join does, instead of recursing without end.
thread_local std::vector<const ValueArray*> tConverting;

// Checks on construction whether the array is already on the stack; only when it is not does it
// push the array and pop it on destruction, so nested guards unwind in order. Example: for a = [1,
// a], converting a pushes a, the inner a finds itself as cyclic and gives "", so the text is "1,".
class ConversionGuard {
public:
    explicit ConversionGuard(const ValueArray& array)
        : mCyclic(std::find(tConverting.begin(), tConverting.end(), &array) != tConverting.end()) {
        if (!mCyclic) tConverting.push_back(&array);
    }
    ~ConversionGuard() {
        if (!mCyclic) tConverting.pop_back();
    }
    ConversionGuard(const ConversionGuard&) = delete;
    ConversionGuard& operator=(const ConversionGuard&) = delete;
    bool cyclic() const noexcept { return mCyclic; }

private:
    bool mCyclic;
};
}  // namespace

// Goes through set, so a repeated key keeps its first place and takes the last value, and the
// index is built once the list passes SCANNED_SIZE.
ValueObject::ValueObject(std::initializer_list<Property> properties) {
    for (const auto& [key, value] : properties) set(key, value);
}

std::size_t ValueObject::size() const noexcept {
    return mProperties.size();
}

bool ValueObject::has(std::string_view key) const {
    return find(key) < mProperties.size();
}

const Value& ValueObject::get(std::string_view key) const {
    const std::size_t place = find(key);
    return place < mProperties.size() ? mProperties[place].second : kUndefined;
}

// Without an index it scans and appends, switching to the index when the 17th property arrives.
// With an index, try_emplace both finds an existing name and reserves the next place for a new
// one, whose value is mProperties.size() before the append, exactly where the property lands.
void ValueObject::set(std::string_view key, Value value) {
    if (mIndex.empty()) {
        const std::size_t place = find(key);
        if (place < mProperties.size()) {
            mProperties[place].second = std::move(value);
            return;
        }
        mProperties.emplace_back(std::string(key), std::move(value));
        if (mProperties.size() > SCANNED_SIZE) rebuildIndex();
        return;
    }
    const auto [place, added] = mIndex.try_emplace(std::string(key), static_cast<std::uint32_t>(mProperties.size()));
    if (!added) {
        mProperties[place->second].second = std::move(value);
        return;
    }
    mProperties.emplace_back(place->first, std::move(value));
}

// Erasing shifts every later place down by one, so the whole index is rebuilt; if 16 or fewer
// remain, rebuildIndex leaves it empty and the object returns to scanning.
bool ValueObject::remove(std::string_view key) {
    const std::size_t place = find(key);
    if (place == mProperties.size()) return false;
    mProperties.erase(mProperties.begin() + static_cast<std::ptrdiff_t>(place));
    rebuildIndex();
    return true;
}

// find_if's end minus begin equals size(), so an absent name comes out as size() in both branches,
// which callers test with < size().
std::size_t ValueObject::find(std::string_view key) const {
    if (mIndex.empty()) {
        const auto found = std::find_if(mProperties.begin(), mProperties.end(),
                                        [&](const Property& property) { return property.first == key; });
        return static_cast<std::size_t>(found - mProperties.begin());
    }
    const auto found = mIndex.find(key);
    return found == mIndex.end() ? mProperties.size() : found->second;
}

// Clearing first means a small object ends with an empty index, which is what set and find take as
// the scanning regime.
void ValueObject::rebuildIndex() {
    mIndex.clear();
    if (mProperties.size() <= SCANNED_SIZE) return;
    for (std::size_t place = 0; place < mProperties.size(); ++place) {
        mIndex.emplace(mProperties[place].first, static_cast<std::uint32_t>(place));
    }
}

// A null pointer becomes the null value, so an array, object or bytes alternative built here holds
// a non-null pointer.
Value::Value(std::shared_ptr<ValueArray> array) noexcept {
    if (array) mData = std::move(array); else mData = Null{};
}

Value::Value(std::shared_ptr<ValueObject> object) noexcept {
    if (object) mData = std::move(object); else mData = Null{};
}

Value::Value(std::shared_ptr<Bytes> bytes) noexcept {
    if (bytes) mData = std::move(bytes); else mData = Null{};
}

// NaN and both zeros are false; the default covers arrays, objects, bytes and references, which
// are true even when empty.
bool Value::toBoolean() const {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return false;
        case Kind::Boolean: return std::get<bool>(mData);
        case Kind::Int: return std::get<std::int32_t>(mData) != 0;
        case Kind::Number: {
            const double number = std::get<double>(mData);
            return number != 0 && !std::isnan(number);
        }
        case Kind::String: return !std::get<std::string>(mData).empty();
        default: return true;
    }
}

// Arrays follow the runtime: empty gives 0, one element converts that element, more give NaN; a
// cyclic inner occurrence counts as empty, giving 0. Example: [[3]] gives 3 through two nested
// guards. Objects, bytes and references give NaN.
double Value::toNumber() const {
    switch (kind()) {
        case Kind::Undefined: return std::nan("");
        case Kind::Null: return 0;
        case Kind::Boolean: return std::get<bool>(mData) ? 1 : 0;
        case Kind::Int: return std::get<std::int32_t>(mData);
        case Kind::Number: return std::get<double>(mData);
        case Kind::String: return platform::toNumber(std::get<std::string>(mData));
        case Kind::Array: {
            const auto& array = *std::get<std::shared_ptr<ValueArray>>(mData);
            const ConversionGuard guard(array);
            if (array.empty() || guard.cyclic()) return 0;
            return array.size() == 1 ? array.front().toNumber() : std::nan("");
        }
        default: return std::nan("");
    }
}

// Ints are returned directly; anything else is turned into a number and then narrowed by toInt32.
std::int32_t Value::toInt() const {
    return isInt() ? std::get<std::int32_t>(mData) : toInt32(toNumber());
}

std::uint32_t Value::toUint() const { return toUint32(toNumber()); }

// Undefined or null elements add nothing but keep their comma, so [1, null, 2] gives "1,,2". Bytes
// are copied as raw characters, without decoding.
std::string Value::toString() const {
    switch (kind()) {
        case Kind::Undefined: return "undefined";
        case Kind::Null: return "null";
        case Kind::Boolean: return std::get<bool>(mData) ? "true" : "false";
        case Kind::Int: return std::to_string(std::get<std::int32_t>(mData));
        case Kind::Number: return numberToString(std::get<double>(mData));
        case Kind::String: return std::get<std::string>(mData);
        case Kind::Array: {
            std::string text;
            const auto& array = *std::get<std::shared_ptr<ValueArray>>(mData);
            const ConversionGuard guard(array);
            if (guard.cyclic()) return text;
            for (std::size_t i = 0; i < array.size(); ++i) {
                if (i > 0) text += ',';
                if (!array[i].isNullish()) text += array[i].toString();
            }
            return text;
        }
        case Kind::Object: return "[object Object]";
        case Kind::Bytes: {
            const auto& bytes = *std::get<std::shared_ptr<Bytes>>(mData);
            return std::string(bytes.begin(), bytes.end());
        }
        case Kind::Reference: return "[object]";
    }
    return {};
}

bool Value::asBoolean() const {
    if (!isBoolean()) wrongKind("a Boolean");
    return std::get<bool>(mData);
}

const std::string& Value::asString() const {
    if (!isString()) wrongKind("a String");
    return std::get<std::string>(mData);
}

ValueArray& Value::asArray() const {
    if (!isArray()) wrongKind("an Array");
    return *std::get<std::shared_ptr<ValueArray>>(mData);
}

ValueObject& Value::asObject() const {
    if (!isObject()) wrongKind("an Object");
    return *std::get<std::shared_ptr<ValueObject>>(mData);
}

Bytes& Value::asBytes() const {
    if (!isBytes()) wrongKind("a ByteArray");
    return *std::get<std::shared_ptr<Bytes>>(mData);
}

const Value& Value::operator[](std::string_view key) const {
    return isObject() ? asObject().get(key) : kUndefined;
}

const Value& Value::operator[](std::size_t index) const {
    if (!isArray()) return kUndefined;
    const auto& array = asArray();
    return index < array.size() ? array[index] : kUndefined;
}

// An int and a Number compare by numeric value, so 1 and 1.0 are equal and NaN never equals
// itself; two ints skip the conversion. Otherwise different kinds are unequal, shared kinds
// compare by pointer, and references compare only the object pointer, not the type.
bool Value::operator==(const Value& other) const noexcept {
    if (isNumber() && other.isNumber()) {
        if (isInt() && other.isInt()) return std::get<std::int32_t>(mData) == std::get<std::int32_t>(other.mData);
        return toNumber() == other.toNumber();
    }
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return true;
        case Kind::Boolean: return std::get<bool>(mData) == std::get<bool>(other.mData);
        case Kind::String: return std::get<std::string>(mData) == std::get<std::string>(other.mData);
        case Kind::Array: return std::get<std::shared_ptr<ValueArray>>(mData) == std::get<std::shared_ptr<ValueArray>>(other.mData);
        case Kind::Object: return std::get<std::shared_ptr<ValueObject>>(mData) == std::get<std::shared_ptr<ValueObject>>(other.mData);
        case Kind::Bytes: return std::get<std::shared_ptr<Bytes>>(mData) == std::get<std::shared_ptr<Bytes>>(other.mData);
        case Kind::Reference: return std::get<Reference>(mData).object == std::get<Reference>(other.mData).object;
        default: return false;
    }
}

}  // namespace platform
