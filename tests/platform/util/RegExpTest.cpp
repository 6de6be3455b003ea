/*
 * Exercises platform::RegExp, which gives script-runtime style regular expressions over UTF-8
 * text. exec and test find the first match with optional captures and report every position in
 * characters, not bytes. With the g flag, searches resume from lastIndex, move it past each match
 * and reset it to 0 on failure; without g, lastIndex is neither used nor changed. replace expands
 * $ patterns or calls a function for each match, and split cuts text at matches. Bad patterns,
 * unknown flags and runaway backtracking raise platform::Error with the pattern quoted between
 * slashes.
 */
#include "platform/util/RegExp.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/util/Error.h"

namespace {

using platform::RegExp;
using platform::RegExpMatch;
using Captures = std::vector<std::optional<std::string>>;

// Builds a label of the form /pattern/flags on "text" for SCOPED_TRACE, so a failing row of a case
// table names itself.
std::string describe(const char* pattern, const char* flags, const std::string& text) {
    return std::string("/") + pattern + "/" + flags + " on \"" + text + "\"";
}

struct ExecCase {
    const char* behaviour;
    const char* pattern;
    const char* flags;
    std::string text;
    std::optional<std::string> matched;  // nullopt: no match expected
    // Character offset of the match start; it is ignored when matched is nullopt.
    std::size_t index;
    // One entry per capture group in order: nullopt for a group that took no part, an empty string
    // for a group that matched nothing.
    Captures captures;
};

TEST(RegExp, ExecFindsTheFirstMatchWithCapturesAndCharacterIndex) {
    const char* nameRegex = R"(([^\?\/\\]+?)(?:\.([\w\-]+))?(?:\?.*)?$)";
    const ExecCase cases[] = {
        {"alternation finds a platform name", "(WIN|MAC|LNX)", "", "Linux LNX 5", "LNX", 6, {"LNX"}},
        {"digits find the version number", R"(\d+)", "", "OpenGL 15.2", "15", 7, {}},
        {"no match", "(WIN|MAC|LNX)", "", "Android", std::nullopt, 0, {}},
        {"case matters without i", "abc", "", "xABC", std::nullopt, 0, {}},
        {"i ignores ASCII case", "abc", "i", "xABC", "ABC", 1, {}},
        {"i ignores case beyond ASCII", "\xC3\xA9+", "i", "a\xC3\x89\xC3\x89z", "\xC3\x89\xC3\x89", 1, {}},
        {"index counts characters, not bytes", "b", "", "\xC3\xA4\xC3\xB6" "b", "b", 2, {}},
        {"four-byte characters count once", "x", "", "\xF0\x9F\x98\x80x", "x", 1, {}},
        {"asset name and extension from a URL", nameRegex, "", "http://host/a/hero_1.png?v=3", "hero_1.png?v=3", 14,
         {"hero_1", "png"}},
        {"asset name without extension", nameRegex, "", "textures/atlas", "atlas", 9, {"atlas", std::nullopt}},
        {"content type test", R"((audio|image)\/)", "", "image/png", "image/", 0, {"image"}},
        {"group that took no part is absent", "(a)|(b)", "", "b", "b", 0, {std::nullopt, "b"}},
        {"empty group is present and empty", "a()b", "", "ab", "ab", 0, {""}},
        {"$ without m matches only at the very end", "a$", "", "a\n", std::nullopt, 0, {}},
        {"^ with m matches after a line break", "^b", "m", "a\nb", "b", 2, {}},
        {"^ with m matches after a carriage return", "^b", "m", "a\rb", "b", 2, {}},
        {". does not match a line break", "a.c", "", "a\nc", std::nullopt, 0, {}},
        {". does not match a carriage return", "a.c", "", "a\rc", std::nullopt, 0, {}},
        {". with s matches a line break", "a.c", "s", "a\nc", "a\nc", 0, {}},
        {"x ignores pattern white space", "a b # comment", "x", "ab", "ab", 0, {}},
        {"\\u escape names a character", R"(\u00e9)", "", "caf\xC3\xA9", "\xC3\xA9", 3, {}},
        {"back reference to an unset group matches empty", R"((?:(a)|b)\1c)", "", "bc", "bc", 0, {std::nullopt}},
        {"[^] matches any character", "a[^]b", "", "a\nb", "a\nb", 0, {}},
        {"[] matches nothing", "a[]", "", "a", std::nullopt, 0, {}},
        {"outer white space", R"(^\s+|\s+$)", "g", "  mov  ", "  ", 0, {}},
        {"invalid UTF-8 bytes count one character each", "b", "", "\x80\xFF" "b", "b", 2, {}},
        {"a match never includes an invalid byte", "a.b", "", "a\xFF" "b a\xC3\xA4" "b", "a\xC3\xA4" "b", 4, {}},
    };
    // Each row builds its own RegExp, so the g row cannot leak a lastIndex into later rows.
    for (const ExecCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.behaviour) + ": " + describe(testCase.pattern, testCase.flags, testCase.text));
        RegExp regExp(testCase.pattern, testCase.flags);
        const std::optional<RegExpMatch> match = regExp.exec(testCase.text);
        // ASSERT ends the test when presence disagrees, which keeps the dereference of
        // testCase.matched below from running on nullopt.
        ASSERT_EQ(testCase.matched.has_value(), match.has_value());
        // A fresh RegExp is used for test because, under g, exec has just moved lastIndex and a
        // second search on the same object could start past the match.
        EXPECT_EQ(testCase.matched.has_value(), RegExp(testCase.pattern, testCase.flags).test(testCase.text));
        if (match) {
            EXPECT_EQ(*testCase.matched, match->matched);
            EXPECT_EQ(testCase.index, match->index);
            EXPECT_EQ(testCase.captures, match->captures);
        }
    }
}

TEST(RegExp, KeepsSourceAndFlags) {
    const RegExp plain(R"(\d+)");
    // source returns the pattern exactly as written, escapes included, and both flags default to
    // false when no flag string is given.
    EXPECT_EQ(R"(\d+)", plain.source());
    EXPECT_FALSE(plain.global());
    EXPECT_FALSE(plain.ignoreCase());
    const RegExp both("a", "gi");
    EXPECT_TRUE(both.global());
    EXPECT_TRUE(both.ignoreCase());
}

TEST(RegExp, GlobalExecContinuesFromLastIndexInCharactersAndResetsOnFailure) {
    // The pattern is one multi-byte character; in the three-character text the first match at 0
    // sets lastIndex to 1, although it ended at byte 2, and the second match at character 2 sets
    // it to 3.
    RegExp regExp("\xC3\xA4", "g");
    const std::string text = "\xC3\xA4x\xC3\xA4";
    const std::optional<RegExpMatch> first = regExp.exec(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(0u, first->index);
    EXPECT_EQ(1u, regExp.lastIndex()) << "lastIndex counts characters after the first match";
    const std::optional<RegExpMatch> second = regExp.exec(text);
    ASSERT_TRUE(second);
    EXPECT_EQ(2u, second->index);
    EXPECT_EQ(3u, regExp.lastIndex());
    EXPECT_FALSE(regExp.exec(text)) << "no match is left after the last one";
    // The third search starts at 3, the end of the text, finds nothing and sets lastIndex back to
    // 0, so the fourth search starts over.
    EXPECT_EQ(0u, regExp.lastIndex()) << "a failed global search resets lastIndex";
    EXPECT_TRUE(regExp.exec(text)) << "after the reset the search starts over";
}

TEST(RegExp, LastIndexCanBeSetAndIsCheckedAgainstTheText) {
    RegExp regExp("a", "g");
    // A lastIndex of 2 in "aaa" skips the first two characters, so the match is the third a.
    regExp.setLastIndex(2);
    const std::optional<RegExpMatch> match = regExp.exec("aaa");
    ASSERT_TRUE(match);
    EXPECT_EQ(2u, match->index) << "the search starts at the lastIndex that was set";

    // 4 exceeds the text's length of 3, so the search fails at once and, because the RegExp is
    // global, resets lastIndex.
    regExp.setLastIndex(4);
    EXPECT_FALSE(regExp.exec("aaa")) << "lastIndex past the end finds nothing";
    EXPECT_EQ(0u, regExp.lastIndex());
}

TEST(RegExp, GlobalTestAlternatesOnTheSameTextAsTheRuntimeDoes) {
    RegExp regExp("a", "g");
    // test on a global RegExp shares exec's lastIndex, so repeated tests on the same one-character
    // text alternate between true and false.
    EXPECT_TRUE(regExp.test("a"));
    EXPECT_EQ(1u, regExp.lastIndex());
    EXPECT_FALSE(regExp.test("a")) << "the second test starts after the first match";
    EXPECT_TRUE(regExp.test("a")) << "the failure reset lastIndex";
}

TEST(RegExp, WithoutGlobalExecStartsAtTheBeginningAndLeavesLastIndexAlone) {
    RegExp regExp("a");
    // Without g, the 5 is neither a start position nor changed afterwards, whether the search
    // succeeds or fails.
    regExp.setLastIndex(5);
    const std::optional<RegExpMatch> match = regExp.exec("ba");
    ASSERT_TRUE(match);
    EXPECT_EQ(1u, match->index);
    EXPECT_EQ(5u, regExp.lastIndex());
    EXPECT_FALSE(regExp.exec("b"));
    EXPECT_EQ(5u, regExp.lastIndex());
}

TEST(RegExp, GlobalExecLoopOverEmptyMatchesMovesOnAndEnds) {
    RegExp regExp("x*", "g");
    std::vector<std::size_t> indexes;
    // x* matches empty text at 0 and 1, and each empty match must still step lastIndex on by one
    // whole character (the second step crosses a multi-byte one), or the loop would never end; the
    // ASSERT_LT guards against that.
    while (const std::optional<RegExpMatch> match = regExp.exec("a\xC3\xA4x")) {
        indexes.push_back(match->index);
        ASSERT_LT(indexes.size(), 10u) << "exec keeps returning matches: the loop does not move on";
    }
    // After the empty match at 3, the next start lies past the end, so the search fails and
    // lastIndex returns to 0.
    EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3}), indexes) << "empty, empty, \"x\", then empty at the end";
    EXPECT_EQ(0u, regExp.lastIndex());
}

struct ReplaceCase {
    const char* behaviour;
    const char* pattern;
    const char* flags;
    std::string text;
    std::string replacement;
    std::string expected;
};

TEST(RegExp, ReplaceExpandsReplacementPatterns) {
    // $n beyond the group count stays literal; two digits name one group when that group exists,
    // otherwise one digit is read and the next is kept as text, so $10 with one group gives group
    // 1 then 0, and $01 names group 1. Under g, empty matches step on one character, so x* turns
    // "ab" into "-a-b-".
    const ReplaceCase cases[] = {
        {"global replaces every placeholder", R"(\{0\})", "g", "{0} and {0}", "x", "x and x"},
        {"without g only the first", R"(\{0\})", "", "{0} and {0}", "x", "x and {0}"},
        {"outer white space removed", R"(^\s+|\s+$)", "g", " \t mov ft0, v0  ", "", "mov ft0, v0"},
        {"groups swap", R"((\w+) (\w+))", "", "hello world", "$2 $1", "world hello"},
        {"$& is the match", "o", "g", "foo", "[$&]", "f[o][o]"},
        {"$` and $' are the text around the match", "b", "", "abc", "$`|$'", "aa|cc"},
        {"$$ is a dollar sign", "b", "", "abc", "$$", "a$c"},
        {"lone $ at the end stays", "b", "", "abc", "$", "a$c"},
        {"$ before another character stays", "b", "", "abc", "$x", "a$xc"},
        {"$1 without groups stays as written", "b", "", "abc", "$1", "a$1c"},
        {"$0 is not a group", "(b)", "", "abc", "$0", "a$0c"},
        {"$10 with one group is group 1 then 0", "(b)", "", "abc", "$10", "ab0c"},
        {"$01 is group 1", "(b)", "", "abc", "$01", "abc"},
        {"two-digit groups", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "", "abcdefghijk", "$11$10$1", "kja"},
        {"group that took no part is empty", "(x)?b", "", "abc", "[$1]", "a[]c"},
        {"replacement text is not searched again", "a", "g", "aa", "aa", "aaaa"},
        {"empty matches with g move on", "x*", "g", "ab", "-", "-a-b-"},
        {"lazy empty matches with g move on", "a*?", "g", "aa", "-", "-a-a-"},
        {"empty matches move on by whole characters", "", "g", "\xC3\xA4\xC3\xB6", "|", "|\xC3\xA4|\xC3\xB6|"},
        {"case-insensitive global", "a", "gi", "AbA", "_", "_b_"},
        {"no match leaves the text", "z", "g", "abc", "_", "abc"},
        {"empty text with an empty match", "^", "g", "", "start", "start"},
    };
    for (const ReplaceCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.behaviour) + ": " + describe(testCase.pattern, testCase.flags, testCase.text) +
                     " with \"" + testCase.replacement + "\"");
        RegExp regExp(testCase.pattern, testCase.flags);
        // A new RegExp per row keeps each row's lastIndex from affecting the next row.
        EXPECT_EQ(testCase.expected, regExp.replace(testCase.text, testCase.replacement));
    }
}

TEST(RegExp, ReplaceStartsAtTheBeginningWhateverLastIndexSaysAndResetsItWhenGlobal) {
    RegExp global("a", "g");
    global.setLastIndex(2);
    // replace ignores the preset lastIndex 2 and starts from 0, so both a's are replaced, and the
    // global run ends with lastIndex at 0.
    EXPECT_EQ("_b_", global.replace("aba", "_"));
    EXPECT_EQ(0u, global.lastIndex());

    RegExp first("a");
    first.setLastIndex(2);
    EXPECT_EQ("_ba", first.replace("aba", "_"));
    EXPECT_EQ(2u, first.lastIndex()) << "a non-global replace leaves lastIndex alone";
}

TEST(RegExp, ReplaceWithAFunctionGetsEachMatchWithItsCharacterIndex) {
    RegExp regExp(R"((\d+))", "g");
    // The digit 1 is at character 1 and 22 at character 3, because each multi-byte character
    // before them counts once.
    const std::string result = regExp.replace("\xC3\xA9" "1\xC3\xBC" "22", [](const RegExpMatch& match) {
        return "<" + match.captures.at(0).value_or("?") + "@" + std::to_string(match.index) + ">";
    });
    EXPECT_EQ("\xC3\xA9<1@1>\xC3\xBC<22@3>", result);
}

TEST(RegExp, ReplaceWithAFunctionThatUsesTheSameRegExpKeepsGoing) {
    RegExp regExp("[a-z]", "g");
    // replace must keep its own place in "a1b2" even though the replacer runs test on the same
    // global RegExp with another text; each match also reaches the lambda intact, so both letters
    // come out doubled.
    const std::string result = regExp.replace("a1b2", [&regExp](const RegExpMatch& match) {
        // Searching again inside the replacer overwrites the shared match data.
        return regExp.test("zzz") ? match.matched + match.matched : std::string("?");
    });
    EXPECT_EQ("aa1bb2", result);
}

struct SplitCase {
    const char* behaviour;
    const char* pattern;
    std::string text;
    std::vector<std::string> expected;
};

TEST(RegExp, SplitCutsTheTextAtMatches) {
    // A class of form feed, line feed, carriage return and vertical tab; the + makes a CRLF pair
    // or an empty line a single cut.
    const char* lineBreaks = R"([\f\n\r\v]+)";
    const SplitCase cases[] = {
        {"runs of line breaks make one break", lineBreaks, "a\n\nb\r\nc", {"a", "b", "c"}},
        {"a leading break gives an empty first piece", lineBreaks, "\nabc", {"", "abc"}},
        {"a trailing break gives an empty last piece", lineBreaks, "abc\f", {"abc", ""}},
        {"a line of spaces stays", lineBreaks, "a\n  \nb", {"a", "  ", "b"}},
        {"no match gives the whole text", lineBreaks, "abc", {"abc"}},
        {"empty pattern splits into characters", "", "\xC3\xA4" "b", {"\xC3\xA4", "b"}},
        {"empty matches do not split at the ends", "x*", "axb", {"a", "b"}},
        {"groups are inserted between pieces", "(-)", "a-b", {"a", "-", "b"}},
        {"a group that took no part gives an empty piece", "(x)?-", "a-b", {"a", "", "b"}},
        {"empty text gives one empty piece", ",", "", {""}},
        {"empty text matched by the pattern gives no piece", "x*", "", {}},
    };
    for (const SplitCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.behaviour) + ": " + describe(testCase.pattern, "g", testCase.text));
        // Every split row uses g; empty matches at the very start or end make no cut, so x* splits
        // "axb" into just "a" and "b", and an empty text that the pattern matches gives no pieces
        // at all.
        RegExp regExp(testCase.pattern, "g");
        EXPECT_EQ(testCase.expected, regExp.split(testCase.text));
    }
}

TEST(RegExp, InvalidPatternsAndFlagsRaiseAnErrorNamingThePattern) {
    struct InvalidCase {
        const char* pattern;
        const char* flags;
        const char* messagePart;
    };
    // Positions in these messages count characters, so a multi-byte first character still reports
    // the unclosed parenthesis at character 3, just as "a(b" does.
    const InvalidCase cases[] = {
        {"a(b", "", "missing closing parenthesis at character 3"},
        {"\xC3\xA4(b", "", "at character 3"},
        {"[z-a]", "", "range out of order"},
        {"*a", "", "quantifier does not follow a repeatable item"},
        {"a\xFF", "", "UTF-8 error"},
        {"a", "gq", "unknown flag \"q\""},
    };
    for (const InvalidCase& testCase : cases) {
        SCOPED_TRACE(describe(testCase.pattern, testCase.flags, ""));
        // The constructor itself must throw; reaching ADD_FAILURE means the pattern or flags were
        // accepted.
        try {
            RegExp regExp(testCase.pattern, testCase.flags);
            ADD_FAILURE() << "no error raised";
        } catch (const platform::Error& error) {
            const std::string message = error.what();
            // The message must quote the pattern between slashes and also give the specific
            // reason.
            EXPECT_NE(std::string::npos, message.find(std::string("/") + testCase.pattern + "/")) << message;
            EXPECT_NE(std::string::npos, message.find(testCase.messagePart)) << message;
        }
    }
}

TEST(RegExp, DeepBacktrackingOnLongTextsStillMatches) {
    // Each repetition of the group needs a frame: far more than the machine code's fixed stack holds.
    const std::string text(20000, 'a');
    // The match must cover all 20000 bytes, and the group reports only its last repetition.
    RegExp regExp("(.)*$");
    const std::optional<RegExpMatch> match = regExp.exec(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(text.size(), match->matched.size());
    EXPECT_EQ(Captures{"a"}, match->captures);
}

TEST(RegExp, RunawayBacktrackingRaisesInsteadOfReportingNoMatch) {
    // Forty a's followed by b make (a+)+$ try an exponential number of splits; only a thrown Error
    // naming the pattern passes, because an ordinary no-match result would be an unverified
    // answer.
    RegExp regExp("(a+)+$");
    const std::string text = std::string(40, 'a') + "b";
    try {
        regExp.exec(text);
        ADD_FAILURE() << "a search past the matcher's limits was reported as a plain result";
    } catch (const platform::Error& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("/(a+)+$/")) << error.what();
    }
}

TEST(RegExp, MovedRegExpKeepsWorking) {
    RegExp original("b+", "g");
    // Move construction and move assignment must carry the compiled pattern, flags and source; the
    // moved-from objects are not used afterwards.
    RegExp moved(std::move(original));
    EXPECT_EQ("a_c", moved.replace("abbc", "_"));
    RegExp assigned("x");
    assigned = std::move(moved);
    EXPECT_EQ("b+", assigned.source());
    EXPECT_TRUE(assigned.test("abc"));
}

}  // namespace
