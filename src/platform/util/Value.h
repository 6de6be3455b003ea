#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/util/KeyedHash.h"

namespace platform {

class Value;

// An object of the script runtime: named properties kept in insertion order. A large object also
// keeps its properties' places by name in a hash table, so that building, reading and replacing one
// costs O(1) on average however many it holds; a small one is scanned, which is faster at its size.
class ValueObject {
public:
    using Property = std::pair<std::string, Value>;

    ValueObject() = default;
    ValueObject(std::initializer_list<Property> properties);

    bool has(std::string_view key) const;
    // The property's value, or undefined when it is absent.
    const Value& get(std::string_view key) const;
    // Replaces the value in place, or appends the property.
    void set(std::string_view key, Value value);
    bool remove(std::string_view key);
    std::size_t size() const noexcept;
    const std::vector<Property>& properties() const noexcept { return mProperties; }

private:
    // The place of the property named `key`, or size() when there is none.
    std::size_t find(std::string_view key) const;
    void rebuildIndex();

    std::vector<Property> mProperties;
    // The place in mProperties of each name, while the object is too large to scan quickly; empty
    // otherwise. Hashed under the process's secret key, so that no choice of names can make it slow.
    std::unordered_map<std::string, std::uint32_t, KeyedHash, std::equal_to<>> mIndex;
};

using ValueArray = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

// The one dynamic value of the system, modelled on the script runtime's values: undefined, null,
// Boolean, int, Number, String, Array, Object and raw bytes, plus a reference to a native object
// (a point, a list of touches, a dispatcher) carried as event data. Arrays, objects, bytes and
// references are shared like the runtime's objects: copying a Value copies the reference.
class Value {
public:
    enum class Kind { Undefined, Null, Boolean, Int, Number, String, Array, Object, Bytes, Reference };

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept : mData(Null{}) {}
    Value(bool flag) noexcept : mData(flag) {}
    // Integers within int's range are ints, others Numbers, as the runtime stores them.
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    Value(I number) noexcept {
        if (std::in_range<std::int32_t>(number)) {
            mData = static_cast<std::int32_t>(number);
        } else {
            mData = static_cast<double>(number);
        }
    }
    Value(double number) noexcept : mData(number) {}
    Value(float number) noexcept : mData(static_cast<double>(number)) {}
    Value(const char* text) : mData(std::string(text)) {}
    Value(std::string text) noexcept : mData(std::move(text)) {}
    Value(std::string_view text) : mData(std::string(text)) {}
    Value(ValueArray array) : mData(std::make_shared<ValueArray>(std::move(array))) {}
    Value(ValueObject object) : mData(std::make_shared<ValueObject>(std::move(object))) {}
    Value(std::shared_ptr<ValueArray> array) noexcept;
    Value(std::shared_ptr<ValueObject> object) noexcept;
    Value(std::shared_ptr<Bytes> bytes) noexcept;
    static Value undefined() noexcept { return Value(); }
    static Value null() noexcept { return Value(nullptr); }
    static Value array(std::initializer_list<Value> items = {}) { return Value(ValueArray(items)); }
    static Value object(std::initializer_list<ValueObject::Property> properties = {}) {
        return Value(ValueObject(properties));
    }
    static Value bytes(Bytes data) { return Value(std::make_shared<Bytes>(std::move(data))); }
    // A native object carried by reference; read back with asReference<T>().
    template <class T>
    static Value reference(std::shared_ptr<T> object) {
        Value value;
        value.mData = Reference{std::static_pointer_cast<void>(std::move(object)), std::type_index(typeid(T))};
        return value;
    }

    Kind kind() const noexcept { return static_cast<Kind>(mData.index()); }
    bool isUndefined() const noexcept { return kind() == Kind::Undefined; }
    bool isNull() const noexcept { return kind() == Kind::Null; }
    // Undefined or null: what the runtime's loose "== null" tests.
    bool isNullish() const noexcept { return isUndefined() || isNull(); }
    bool isBoolean() const noexcept { return kind() == Kind::Boolean; }
    bool isNumber() const noexcept { return kind() == Kind::Int || kind() == Kind::Number; }
    bool isInt() const noexcept { return kind() == Kind::Int; }
    bool isString() const noexcept { return kind() == Kind::String; }
    bool isArray() const noexcept { return kind() == Kind::Array; }
    bool isObject() const noexcept { return kind() == Kind::Object; }
    bool isBytes() const noexcept { return kind() == Kind::Bytes; }
    bool isReference() const noexcept { return kind() == Kind::Reference; }

    // The script runtime's conversions.
    bool toBoolean() const;
    double toNumber() const;
    std::int32_t toInt() const;
    std::uint32_t toUint() const;
    std::string toString() const;

    // Direct access; each raises TypeError when the value is of another kind.
    bool asBoolean() const;
    const std::string& asString() const;
    ValueArray& asArray() const;
    ValueObject& asObject() const;
    Bytes& asBytes() const;

    // The referenced object when the value holds a reference to a T, else null.
    template <class T>
    std::shared_ptr<T> asReference() const {
        const auto* reference = std::get_if<Reference>(&mData);
        if (!reference || reference->type != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(reference->object);
    }

    // Property of an object value (undefined when absent or not an object).
    const Value& operator[](std::string_view key) const;
    // Element of an array value (undefined when out of range or not an array).
    const Value& operator[](std::size_t index) const;

    // Strict equality (===): numbers by value (int and Number alike, NaN unequal to itself),
    // texts by content, arrays, objects, bytes and references by identity.
    bool operator==(const Value& other) const noexcept;

private:
    struct Null {};
    struct Reference {
        std::shared_ptr<void> object;
        std::type_index type;
    };

    std::variant<std::monostate, Null, bool, std::int32_t, double, std::string, std::shared_ptr<ValueArray>,
                 std::shared_ptr<ValueObject>, std::shared_ptr<Bytes>, Reference>
        mData;
};

}  // namespace platform
