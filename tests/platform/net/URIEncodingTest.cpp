/*
 * Tests the percent-encoding helpers. decodeURI decodes escapes but keeps the escaped separators
 * %2F, %3F and %23 as they are, and rejects malformed input with error 1052. encodePathForURL and
 * decodePercentEscapes round-trip a path, and encodeURIComponent leaves only unreserved characters
 * unescaped.
 */
#include "platform/net/URIEncoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/util/Error.h"

namespace {

// The third case keeps %2F, %3F and %23 encoded but decodes %25. Lowercase hex digits are
// accepted, and raw non-ASCII text passes through unchanged.
TEST(URIEncodingTest, DecodeURIDecodesAllButTheSeparatorsOfAURI) {
    const struct {
        std::string encoded;
        std::string decoded;
    } cases[] = {
        {"app:/data/my%20file.xml", "app:/data/my file.xml"},
        {"app:/%E6%97%A5%E6%9C%AC.json", "app:/日本.json"},
        {"a%2Fb%3Fc%23d%25e", "a%2Fb%3Fc%23d%e"},
        {"%f0%9f%98%80 raw 日", "\xF0\x9F\x98\x80 raw 日"},
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(platform::decodeURI(encoded), decoded) << encoded;
    }
}

TEST(URIEncodingTest, DecodeURIRejectsMalformedEscapesAndInvalidUtf8) {
    // Each of these must throw; an input that returns normally is reported through ADD_FAILURE.
    for (const std::string uri : {"%", "%4", "%zz", "%E6%97", "%80", "%C0%80", "%ED%A0%80", "%F4%90%80%80"}) {
        try {
            platform::decodeURI(uri);
            ADD_FAILURE() << uri << " was accepted";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), 1052) << uri;
        }
    }
}

TEST(URIEncodingTest, PathEscapingRoundTripsThroughPercentDecoding) {
    const std::string path = "/tmp/a b/50% #1?.txt/日本";
    const std::string encoded = platform::encodePathForURL(path);
    EXPECT_EQ(encoded, "/tmp/a%20b/50%25%20%231%3F.txt/%E6%97%A5%E6%9C%AC");
    EXPECT_EQ(platform::decodePercentEscapes(encoded), path);
    // decodePercentEscapes is lenient: "% " and "%4" are not valid escapes, so they stay as
    // literal text instead of throwing.
    EXPECT_EQ(platform::decodePercentEscapes("100% sure %4"), "100% sure %4") << "stray percent signs stay";
}

TEST(URIEncodingTest, ComponentEscapingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(platform::encodeURIComponent("IOS 17,0/a=b&c?-_.!~*'()日"),
              "IOS%2017%2C0%2Fa%3Db%26c%3F-_.!~*'()%E6%97%A5");
}

}  // namespace
