/*
 * Tests three string helpers by their results alone: formatString fills {n} placeholders one index
 * at a time over the whole text, cleanMasterString returns an equal string in separate storage,
 * and splitString keeps every piece between separators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utils/StringUtil.h"

namespace stringutiltest {

using namespace vovuvuzo;

TEST(FormatString, ReplacesPlaceholdersIndexByIndex) {
    EXPECT_EQ(formatString("{0}-{1}-{0}", "a", "b"), "a-b-a");
    EXPECT_EQ(formatString("{1}", "x"), "{1}") << "a placeholder without an argument stays";
    // Index 0 turns "{0}{1}" into "{1}{1}", then index 1 replaces both, giving "zz".
    EXPECT_EQ(formatString("{0}{1}", "{1}", "z"), "zz") << "inserted text meets the later index";
    // Index 0 gives "z{1}", index 1 then gives "z{0}", and index 0 is not visited again.
    EXPECT_EQ(formatString("{0}{1}", "z", "{0}"), "z{0}") << "inserted text never meets an earlier index";
    EXPECT_EQ(formatString("{0}", "{0}"), "{0}") << "inserted text is not scanned again in the same pass";
    EXPECT_EQ(formatString("no {placeholders} here"), "no {placeholders} here");
    EXPECT_EQ(formatString(""), "");
    // "{10}" is matched whole as the eleventh argument, not as index 1.
    EXPECT_EQ(formatString("{10}{1}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"), "ten1") << "two-digit index";
}

TEST(FormatString, ConvertsArgumentsAsTheScriptRuntimePrintsThem) {
    EXPECT_EQ(formatString("textures/{0}x", 4), "textures/4x");
    EXPECT_EQ(formatString("{0} {1} {2} {3}", true, false, 0.1, std::string("s")), "true false 0.1 s");
    // Doubles print in shortest form: 2.0 as "2", 1e21 in exponent form, negative zero as "0".
    EXPECT_EQ(formatString("{0}|{1}|{2}|{3}", 2.0, 1e21, -0.0, std::nan("")), "2|1e+21|0|NaN");
}

TEST(CleanMasterString, CopiesIntoFreshStorage) {
    const std::string original = "a name long enough to live on the heap";
    const std::string copy = cleanMasterString(original);
    EXPECT_EQ(copy, original);
    EXPECT_NE(copy.data(), original.data());
    EXPECT_EQ(cleanMasterString(""), "");
    const char* nullText = nullptr;
    // A null char pointer yields the text "null", not an empty string.
    EXPECT_EQ(cleanMasterString(nullText), "null");
}

TEST(SplitString, KeepsEveryPieceBetweenSeparatorsEmptyOnesIncluded) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(splitString("a//b/", '/'), (Pieces{"a", "", "b", ""}));
    // Empty input gives one empty piece, not an empty list.
    EXPECT_EQ(splitString("", '/'), (Pieces{""}));
    EXPECT_EQ(splitString("1,3", ','), (Pieces{"1", "3"}));
}

}  // namespace stringutiltest
