/*
 * Tests platform::Value, a dynamically typed value following script-runtime rules. Conversions to
 * boolean, number and string follow those rules, and integers are kept as int when they fit.
 * Arrays and objects are shared references whose properties keep insertion order, equality is
 * strict, and native objects travel as typed shared_ptr references. ValueObject is also driven on
 * its own through many insertions and removals, to check lookup and ordering as it grows and
 * shrinks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/util/Error.h"
#include "platform/util/Value.h"

using platform::Value;
using platform::ValueObject;

TEST(Value, ConvertsLikeTheScriptRuntime) {
    struct Case {
        Value value;
        bool boolean;
        double number;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Strings are trimmed and accept hex, so " 42 " gives 42 and "0x1A" gives 26. An array
    // converts through its comma-joined string, so [7] gives 7, while [1, "a", undefined] joins to
    // "1,a," (undefined prints empty) and is NaN.
    const Case cases[] = {
        {Value(), false, nan, "undefined"},
        {Value(nullptr), false, 0, "null"},
        {Value(true), true, 1, "true"},
        {Value(0), false, 0, "0"},
        {Value(-12), true, -12, "-12"},
        {Value(1.5), true, 1.5, "1.5"},
        {Value(nan), false, nan, "NaN"},
        {Value(""), false, 0, ""},
        {Value(" 42 "), true, 42, " 42 "},
        {Value("0x1A"), true, 26, "0x1A"},
        {Value("abc"), true, nan, "abc"},
        {Value::array({1, "a", Value()}), true, nan, "1,a,"},
        {Value::array({7}), true, 7, "7"},
        {Value::object({{"a", 1}}), true, nan, "[object Object]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toBoolean(), c.boolean);
        // NaN never equals itself, so NaN rows are checked with isnan instead of EXPECT_EQ.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(c.value.toNumber()));
        } else {
            EXPECT_EQ(c.value.toNumber(), c.number);
        }
        EXPECT_EQ(c.value.toString(), c.text);
    }
}

TEST(Value, StoresIntegersAsIntWhenTheyFitAndWrapsOnIntConversion) {
    EXPECT_TRUE(Value(5u).isInt());
    // 4294967295 does not fit in int, so it is stored as a number; toInt wraps it modulo 2^32 to
    // -1, and toUint wraps -1 back to 4294967295.
    EXPECT_FALSE(Value(4294967295u).isInt());
    EXPECT_EQ(Value(4294967295u).toNumber(), 4294967295.0);
    EXPECT_EQ(Value(4294967295u).toInt(), -1);
    EXPECT_EQ(Value(-1).toUint(), 4294967295u);
}

TEST(Value, SharesArraysAndObjectsLikeRuntimeReferences) {
    Value object = Value::object({{"score", 3}, {"name", "a"}});
    // Copying a Value copies the reference, so changes made through alias show up in object.
    Value alias = object;
    alias.asObject().set("score", 4);
    alias.asObject().set("best", 9);
    EXPECT_EQ(object["score"].toInt(), 4);
    ASSERT_EQ(object.asObject().properties().size(), 3u);
    EXPECT_EQ(object.asObject().properties()[2].first, "best") << "properties keep insertion order";
    EXPECT_TRUE(object["missing"].isUndefined());
    // Reading a missing property or an index past an array's end yields undefined rather than
    // throwing.
    EXPECT_TRUE(Value::array({1})[5].isUndefined());
}

TEST(Value, AnObjectFindsEachPropertyAndKeepsItsOrderThroughRemovalsAtAnySize) {
    ValueObject object;
    std::vector<std::string> expected;
    // Odd indices below 90 are removed next, so the expected order is the even indices up to 90,
    // then every index from 91 to 99.
    for (int index = 0; index < 100; ++index) {
        object.set("p" + std::to_string(index), index);
        if (index % 2 == 0 || index > 90) expected.push_back("p" + std::to_string(index));
    }
    for (int index = 1; index < 90; index += 2) EXPECT_TRUE(object.remove("p" + std::to_string(index)));
    EXPECT_FALSE(object.remove("p1")) << "a removed property is gone";
    object.set("p1", "again");
    object.set("p2", "replaced");
    expected.push_back("p1");
    // Re-adding p1 after its removal puts it at the end, while setting the existing p2 keeps its
    // place; lookups and order are then checked as the object shrinks from the front, from 56
    // properties down to 10 and then 0.
    for (std::size_t size : {expected.size(), std::size_t{10}, std::size_t{0}}) {
        while (expected.size() > size) {
            EXPECT_TRUE(object.remove(expected.front()));
            expected.erase(expected.begin());
        }
        ASSERT_EQ(object.size(), expected.size());
        for (std::size_t place = 0; place < expected.size(); ++place) {
            const std::string& name = expected[place];
            EXPECT_EQ(object.properties()[place].first, name) << "properties keep their order";
            // p1 and p2 now hold strings; every other property still holds the integer from its
            // name.
            const Value value = name == "p1"   ? Value("again")
                                : name == "p2" ? Value("replaced")
                                               : Value(std::stoi(name.substr(1)));
            EXPECT_EQ(object.get(name), value) << name << " is found among " << size;
        }
        EXPECT_TRUE(object.get("p3").isUndefined());
        EXPECT_FALSE(object.has("p3"));
    }
}

TEST(Value, AnArrayThatContainsItselfConvertsItsInnerOccurrenceAsEmpty) {
    Value outer = Value::array({1});
    Value inner = Value::array({2, outer});
    outer.asArray().push_back(inner);
    Value single = Value::array();
    single.asArray().push_back(single);
    // An array already being converted prints as empty where it recurs inside itself, so outer
    // gives "1,2," and single gives "", which in turn converts to the number 0.
    EXPECT_EQ(outer.toString(), "1,2,");
    EXPECT_EQ(inner.toString(), "2,1,");
    EXPECT_EQ(single.toNumber(), 0);
    EXPECT_EQ(single.toString(), "");
    // Break the reference rings so that the arrays are released.
    outer.asArray().clear();
    single.asArray().clear();
}

TEST(Value, ComparesStrictly) {
    // Strict equality: 1 and 1.0 are one number, but types must match, NaN differs from itself,
    // and arrays compare by identity.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_FALSE(Value(1) == Value("1"));
    EXPECT_FALSE(Value(std::nan("")) == Value(std::nan("")));
    EXPECT_FALSE(Value::array() == Value::array()) << "distinct arrays are distinct objects";
    EXPECT_EQ(Value(), Value::undefined());
    EXPECT_FALSE(Value() == Value(nullptr));
}

TEST(Value, CarriesNativeReferencesByType) {
    auto number = std::make_shared<int>(5);
    Value value = Value::reference(number);
    // asReference returns the pointer only when asked for the stored type and nullptr for any
    // other, while asString on a reference throws TypeError.
    EXPECT_EQ(value.asReference<int>(), number);
    EXPECT_EQ(value.asReference<double>(), nullptr);
    EXPECT_THROW(value.asString(), platform::TypeError);
}
