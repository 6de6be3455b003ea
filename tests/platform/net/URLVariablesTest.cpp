/*
 * Checks that URLVariables encodes a form string which a standard form decoder reads back pair by
 * pair in insertion order, and that setting a name again keeps its place.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/URLVariables.h"
#include "support/FormDecoding.h"

namespace {

using platform::URLVariables;

TEST(URLVariablesTest, EncodedPairsReadBackThroughAFormDecoderInOrder) {
    const testsupport::FormPairs pairs = {
        {"ec", "record*** test ***"}, {"el", "最高分-12"}, {"a&b", "c=d"}, {"plus", "1+1"},
        {"percent", "100%"},          {"empty", ""},       {"tilde", "~/x?y#z"}, {"ünï", "line\nbreak"},
    };
    URLVariables variables;
    for (const auto& [name, value] : pairs) variables.set(name, value);
    const std::string encoded = variables.toString();
    EXPECT_EQ(testsupport::decodeForm(encoded), pairs);
    // The spaces in the first value and the '+' in "1+1" exercise both escapes; a raw newline must
    // not appear either.
    EXPECT_EQ(encoded.find_first_of(" +\n"), std::string::npos)
        << "spaces are escaped, so decoders that keep '+' read them back too: " << encoded;
}

TEST(URLVariablesTest, SettingANameAgainKeepsItsPlace) {
    URLVariables variables;
    variables.set("v", "1");
    variables.set("t", "event");
    variables.set("v", "2");
    // "v", set again, keeps its first place and carries its new value.
    EXPECT_EQ(variables.toString(), "v=2&t=event");
    ASSERT_NE(variables.get("t"), nullptr);
    EXPECT_EQ(*variables.get("t"), "event");
    EXPECT_EQ(variables.get("cn"), nullptr);
    variables.clear();
    EXPECT_EQ(variables.toString(), "");
}

}  // namespace
