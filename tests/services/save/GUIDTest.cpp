/*
 * Checks the SHA-1 helper against known digests, including the empty message, a million bytes, 55
 * bytes (the longest message that pads into one 64-byte block) and exactly 64 bytes. Also checks
 * the two id makers in `GUID`: one derived from a text's digest, and one made under a frozen
 * clock.
 */
#include "services/save/GUID.h"

#include <gtest/gtest.h>

#include <string>

#include "PlayerIdShape.h"
#include "services/save/Sha1.h"
#include "support/ManualTime.h"

namespace {

using services::GUID;
using services::Sha1;

TEST(Sha1Test, StandardTestVectors) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
    };
    for (const auto& [message, digest] : cases) {
        EXPECT_EQ(Sha1::hexDigest(message), digest) << message.size() << " bytes";
    }
}

// The id is the first 32 hex digits of the digest, upper-cased and split 8-4-4-4-12.
TEST(GUIDTest, TheIdOfATextIsItsDigestInFiveUpperCaseGroups) {
    EXPECT_EQ(GUID::fromText("abc"), "A9993E36-4706-816A-BA3E-25717850C26C");
}

// `ManualTime` holds the clock still, so both ids share a millisecond. They still differ, and the
// counter rises by one per `create`.
TEST(GUIDTest, IdsMadeInTheSameMillisecondHaveTheShapeAndDiffer) {
    testsupport::ManualTime time;
    const double before = GUID::counter();
    const std::string first = GUID::create();
    const std::string second = GUID::create();
    EXPECT_TRUE(savetest::hasPlayerIdShape(first)) << first;
    EXPECT_TRUE(savetest::hasPlayerIdShape(second)) << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(GUID::counter(), before + 2);
}

}  // namespace
