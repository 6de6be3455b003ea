// Outside text made fit for a terminal: printable characters kept, everything that could drive
// the terminal or is no valid UTF-8 shown in ASCII, and the length bounded.
#include "platform/util/PrintableText.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>

namespace {

using platform::PrintableText;
using namespace std::string_view_literals;

// Joins count copies of piece to build the long inputs and their expected outputs.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += piece;
    return text;
}

TEST(PrintableText, KeepsPrintableCharactersAndEscapesControlsAndInvalidUtf8) {
    const struct {
        const char* behaviour;
        std::string_view text;
        std::string_view shown;
    } cases[] = {
        {"ASCII kept", "10 tap btn_start ~", "10 tap btn_start ~"},
        {"a backslash doubled, so the text of an escape is told from it", "a\\x1B\\", "a\\\\x1B\\\\"},
        {"UTF-8 kept", "é 中 😀 \u00A0\u00FF", "é 中 😀 \u00A0\u00FF"},
        {"C0 controls and DEL", "a\x1B]0;x\x07\t\n\r\x7F"sv, "a\\x1B]0;x\\x07\\x09\\x0A\\x0D\\x7F"},
        {"NUL", "a\0b"sv, "a\\x00b"},
        {"C1 characters", "\u0080\u0085\u009B31m\u009F", "\\u0080\\u0085\\u009B31m\\u009F"},
        {"raw C1 bytes", "\x9B" "31m\x85\x80\x9F", "\\x9B31m\\x85\\x80\\x9F"},
        {"stray continuation bytes", "a\xBF\x80z", "a\\xBF\\x80z"},
        {"overlong forms", "\xC0\xAF\xC1\x9B\xE0\x80\xAF\xF0\x80\x80\xAF",
         "\\xC0\\xAF\\xC1\\x9B\\xE0\\x80\\xAF\\xF0\\x80\\x80\\xAF"},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", "\\xED\\xA0\\x80\\xED\\xBF\\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", "\\xF4\\x90\\x80\\x80\\xF5\\x80"},
        {"cut sequences", "\xE4\xB8x\xC2 a\xF0\x9F\x98", "\\xE4\\xB8x\\xC2 a\\xF0\\x9F\\x98"},
        {"the largest code point kept", "\U0010FFFF", "\U0010FFFF"},
    };
    for (const auto& [behaviour, text, shown] : cases) {
        EXPECT_EQ(PrintableText::escaped(text), shown) << behaviour;
        // For texts this short, quoted is the escaped text inside double quotes.
        EXPECT_EQ(PrintableText::quoted(text), "\"" + std::string(shown) + "\"") << behaviour;
    }
}

// Each backslash of what is shown doubled, and nothing else changed: every other byte of it was
// left as it is when escaped again, so none can drive a terminal.
std::string withBackslashesDoubled(std::string_view text) {
    std::string doubled;
    for (const char c : text) doubled += c == '\\' ? std::string(2, c) : std::string(1, c);
    return doubled;
}

// Random texts of the bytes that escapes are made of, and of those that get escaped: no two are
// shown the same, and what is shown holds nothing to escape but its backslashes.
TEST(PrintableText, TellsEveryTwoTextsApartAndShowsNothingATerminalActsOn) {
    constexpr std::string_view ALPHABET = "\\xu01B9F\x1B\x80\x9B\xC2\xE4\xB8\xAD\t\n\x7F\"a"sv;
    // A fixed seed keeps the 200000 samples the same on every run, so a failure reproduces.
    std::mt19937 random(7);
    // Maps each shown form to the first text that gave it; a second, different text with the same
    // form would mean the two cannot be told apart.
    std::map<std::string, std::string> textOf;
    for (int sample = 0; sample < 200000; ++sample) {
        // Lengths run from 0 to 8 bytes.
        std::string text(random() % 9, ' ');
        for (char& c : text) c = ALPHABET[random() % ALPHABET.size()];
        const std::string shown = PrintableText::escaped(text);
        // Escaping the shown text again may change only its backslashes.
        ASSERT_EQ(PrintableText::escaped(shown), withBackslashesDoubled(shown)) << ::testing::PrintToString(text);
        const auto [known, added] = textOf.emplace(shown, text);
        // Either the form is new, or it came from this very text before.
        ASSERT_TRUE(added || known->second == text) << ::testing::PrintToString(text) << " and "
                                                     << ::testing::PrintToString(known->second) << " show as " << shown;
    }
}

// The bound counts characters as shown, an escape counting as one. "10 bogus " is 9 characters,
// which leaves room for 71 \x80 escapes to make 80. When a text is cut, the ... follows the
// closing quote.
TEST(PrintableText, AQuoteShowsAtMostEightyCharactersInAFewHundredBytes) {
    const std::string continuationBytes(200000, '\x80');
    const struct {
        const char* behaviour;
        std::string text;
        std::string quote;
    } cases[] = {
        {"80 characters whole", std::string(80, 'a'), "\"" + std::string(80, 'a') + "\""},
        {"81 characters cut", std::string(81, 'a'), "\"" + std::string(80, 'a') + "\"..."},
        {"80 two-byte characters whole", repeated("é", 80), "\"" + repeated("é", 80) + "\""},
        {"81 two-byte characters cut", repeated("é", 81), "\"" + repeated("é", 80) + "\"..."},
        {"an escaped control counts one", "\x1B" + std::string(80, 'a'), "\"\\x1B" + std::string(79, 'a') + "\"..."},
        {"200,000 continuation bytes", "10 bogus " + continuationBytes,
         "\"10 bogus " + repeated("\\x80", 71) + "\"..."},
        {"C1 characters at their longest", repeated("\u0085", 81), "\"" + repeated("\\u0085", 80) + "\"..."},
    };
    for (const auto& [behaviour, text, quote] : cases) {
        EXPECT_EQ(PrintableText::quoted(text), quote) << behaviour;
        EXPECT_LE(PrintableText::quoted(text).size(), PrintableText::QUOTED_BYTES) << behaviour;
    }
}

TEST(PrintableText, EscapedTextIsCutPastItsByteBoundWithoutSplittingACharacter) {
    const std::size_t bound = PrintableText::ESCAPED_BYTES;
    EXPECT_EQ(PrintableText::escaped(std::string(bound, 'a')), std::string(bound, 'a'));
    EXPECT_EQ(PrintableText::escaped(std::string(bound + 1, 'a')), std::string(bound, 'a') + "...");
    // Each escape of a continuation byte takes four bytes, so bound / 4 of them fit.
    EXPECT_EQ(PrintableText::escaped(std::string(200000, '\x80')), repeated("\\x80", bound / 4) + "...");
    EXPECT_EQ(PrintableText::escaped("a" + repeated("\x1B", bound / 4)), "a" + repeated("\\x1B", bound / 4 - 1) + "...")
        << "an escape that would pass the bound is left out whole";
    // The leading ab pushes the last three-byte character past the bound, so that character is
    // dropped whole rather than split.
    EXPECT_EQ(PrintableText::escaped("ab" + repeated("中", bound / 3)), "ab" + repeated("中", bound / 3 - 1) + "...");
}

}  // namespace
