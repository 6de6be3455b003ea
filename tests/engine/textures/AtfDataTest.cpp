/*
 * Checks how AtfData reads an ATF header from a byte buffer and which buffers it refuses. The
 * header helper builds the signature and the header fields. Each table case goes through the
 * AtfData constructor, and its accessors are compared with the expected values. Refusals are
 * expected as platform::Error with one of two messages: one for an unknown format byte and one for
 * everything else.
 */
#include "engine/textures/AtfData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/util/Error.h"

namespace {

using vovuvuzo::AtfData;
using Bytes = platform::Bytes;

// "ATF", bytes 3-5, then the fields at offset 6 (short header) or, with byte 6 = 255, at 12.
Bytes header(std::uint8_t countFlags, bool extended, std::vector<std::uint8_t> fields) {
    // Bytes 3 and 4 stay zero and byte 5 holds the count flags; without the extension, byte 6 is
    // the first field, the format byte.
    Bytes bytes = {'A', 'T', 'F', 0, 0, countFlags};
    // Byte 6 = 255 marks the extended header, and the five zeros after it push the fields to
    // offset 12.
    const Bytes extension = {255, 0, 0, 0, 0, 0};
    if (extended) bytes.insert(bytes.end(), extension.begin(), extension.end());
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

TEST(AtfDataTest, ReadsShortAndExtendedHeaders) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string format;
        int width, height, numTextures;
        bool cubeMap;
    };
    // The fields are the format byte, the width exponent, the height exponent and the texture
    // count, so exponents 9 and 8 give 512 x 256. The count flags set the count only in an
    // extended header: 0x01 gives 1 whatever is stored, 0x14 gives 10 over a stored 1, and 0 keeps
    // the stored value; a short header ignores the flags. Format 0x85 is 0x05 with the 0x80
    // cube-map bit set.
    const std::vector<Case> cases = {
        {"short header", header(0, false, {0x02, 9, 8, 10}), "compressed", 512, 256, 10, false},
        {"extended, count as stored", header(0, true, {0x00, 2, 3, 7}), "bgra", 4, 8, 7, false},
        {"extended, single texture flag", header(0x01, true, {0x01, 1, 1, 9}), "bgra", 2, 2, 1, false},
        {"extended, count in flags", header(0x14, true, {0x04, 4, 4, 1}), "compressedAlpha", 16, 16, 10, false},
        {"cube map", header(0, false, {0x85, 0, 0, 1}), "compressedAlpha", 1, 1, 1, true},
        {"flags ignored without extended header", header(0x01, false, {0x03, 1, 1, 2}), "compressed", 2, 2, 2, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const AtfData atf(std::make_shared<Bytes>(each.bytes));
        EXPECT_EQ(atf.format(), each.format);
        EXPECT_EQ(atf.width(), each.width);
        EXPECT_EQ(atf.height(), each.height);
        EXPECT_EQ(atf.numTextures(), each.numTextures);
        EXPECT_EQ(atf.isCubeMap(), each.cubeMap);
    }
}

TEST(AtfDataTest, RefusesBadSignaturesFormatsSizesAndTruncatedHeaders) {
    // isAtfData looks only at the signature, so the bare three bytes pass although they hold no
    // header fields.
    EXPECT_FALSE(AtfData::isAtfData(Bytes{'A', 'T'}));
    EXPECT_FALSE(AtfData::isAtfData(Bytes{'A', 'T', 'G', 0}));
    EXPECT_TRUE(AtfData::isAtfData(Bytes{'A', 'T', 'F'}));

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // Only an unknown format byte yields the format message. Short input, a wrong signature, a cut
    // header and bad exponents all yield the general one; width exponent 12 is 4096, over the
    // limit, and 200 is the case named as overflowing.
    const std::vector<Case> cases = {
        {"two bytes", Bytes{'A', 'T'}, "Invalid ATF data"},
        {"other signature", Bytes{'P', 'N', 'G', 0, 0, 0, 2, 1, 1, 1}, "Invalid ATF data"},
        {"unknown format", header(0, false, {0x06, 1, 1, 1}), "Invalid ATF format"},
        {"ends inside the header", header(0, false, {0x02, 9}), "Invalid ATF data"},
        {"extended header cut short", Bytes{'A', 'T', 'F', 0, 0, 0, 255, 0}, "Invalid ATF data"},
        {"width beyond the largest texture", header(0, false, {0x02, 12, 1, 1}), "Invalid ATF data"},
        {"exponent that overflows", header(0, false, {0x02, 1, 200, 1}), "Invalid ATF data"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Any other exception type escapes this try and fails the test.
        try {
            AtfData atf(std::make_shared<Bytes>(each.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.what(), each.message);
        }
    }
}

}  // namespace
