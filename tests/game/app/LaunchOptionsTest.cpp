/*
 * Tests LaunchOptions::parse and its usage text. It checks the defaults per mode, which option
 * lists are accepted, which are refused with platform::ArgumentError and the exact refusal
 * messages. controlSentences cuts the usage paragraph on the window's controls into sentences, and
 * the help test searches those sentences for what opens and closes the leaderboard.
 */
#include "game/app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Error.h"

namespace {

using game::LaunchOptions;

// Lets each test pass a braced list of string literals; the views point into those literals, which
// outlive the parse.
LaunchOptions parse(std::vector<std::string_view> arguments) { return LaunchOptions::parse(arguments); }

TEST(LaunchOptions, DefaultsToADesktopWindowAndReadsEveryOption) {
    // An empty argument list yields every default.
    const LaunchOptions defaults = parse({});
    EXPECT_EQ(defaults.device, "desktop") << "a window shows no ads and no store rating";
    // With --headless and no --device, the device is iphone; an explicit --device wins in either
    // mode.
    EXPECT_EQ(parse({"--headless", "--script", "run.txt"}).device, "iphone") << "headless runs and replays as before";
    EXPECT_EQ(parse({"--device", "iphone"}).device, "iphone");
    EXPECT_EQ(parse({"--headless", "--script", "run.txt", "--device", "desktop"}).device, "desktop");
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.fullScreen);
    EXPECT_FALSE(defaults.seed.has_value());
    EXPECT_TRUE(parse({"--fullscreen", "--device", "desktop"}).fullScreen);

    const LaunchOptions all = parse({"--device", "ipad", "--headless", "--script", "run.txt", "--seed",
                                     "18446744073709551615", "--screenshot-dir", "shots"});
    EXPECT_EQ(all.device, "ipad");
    EXPECT_TRUE(all.headless);
    EXPECT_EQ(all.script, "run.txt");
    EXPECT_EQ(all.seed, 18446744073709551615ULL);
    EXPECT_EQ(all.screenshotDir, "shots");
}

// --headless is accepted here without --script, while --headless alone is refused in the table
// further down, so --help and --version lift that requirement.
TEST(LaunchOptions, HelpAndVersionNeedNothingElse) {
    EXPECT_TRUE(parse({"--headless", "--help"}).help);
    EXPECT_TRUE(parse({"--headless", "--version"}).version);
    EXPECT_FALSE(parse({}).version);
}

// The help's sentences about the window's controls, its lines joined.
std::vector<std::string> controlSentences() {
    const std::string usage = LaunchOptions::usage();
    // The paragraph runs from the text "Without --headless" up to the next blank line.
    const std::size_t start = usage.find("Without --headless");
    std::string text = usage.substr(start, usage.find("\n\n", start) - start);
    // Wrapped lines are joined with spaces, so a sentence split across lines is matched as one
    // string.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::vector<std::string> sentences;
    for (std::size_t from = 0; from < text.size();) {
        // For the last sentence find returns npos and std::min clamps it to the end; from then
        // passes the size and the loop stops. For "A b. C d." the result is "A b" and "C d.",
        // because only a period followed by a space splits.
        const std::size_t end = std::min(text.find(". ", from), text.size());
        sentences.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return sentences;
}

// The help says what opens the leaderboard (its button on the end panel, L, a controller's north
// button) and what closes it (Escape or P, a controller's Back or Guide, a click outside its card,
// its close button), and not Enter or Space, which do not close it; and that a controller's Start
// pauses a run and resumes it.
TEST(LaunchOptions, TheHelpSaysWhatOpensAndClosesTheLeaderboardAndThatStartPausesARun) {
    const std::vector<std::string> sentences = controlSentences();
    // Returns the first sentence containing the words, or an empty string when none does.
    const auto sentenceWith = [&sentences](const std::string& words) {
        const auto found = std::find_if(sentences.begin(), sentences.end(), [&words](const std::string& sentence) {
            return sentence.find(words) != std::string::npos;
        });
        return found == sentences.end() ? std::string() : *found;
    };
    const std::string leaderboard = sentenceWith("opens the leaderboard");
    ASSERT_FALSE(leaderboard.empty()) << LaunchOptions::usage();
    // The part before the first ';' must name every opener, and the part from the ';' on must name
    // every closer.
    const std::string opens = leaderboard.substr(0, leaderboard.find(';'));
    const std::string closes = leaderboard.substr(leaderboard.find(';'));
    for (const char* opener : {"its leaderboard button", "L or", "north button"}) {
        EXPECT_NE(opens.find(opener), std::string::npos)
            << "the help does not say \"" << opener << "\" opens it: " << opens;
    }
    for (const char* closer : {"Escape or P", "Back or Guide", "a click outside its card", "its close button"}) {
        EXPECT_NE(closes.find(closer), std::string::npos)
            << "the help does not say \"" << closer << "\" closes it: " << closes;
    }
    // Every sentence that mentions the leaderboard is checked, not just the one found above.
    for (const std::string& sentence : sentences) {
        if (sentence.find("leaderboard") == std::string::npos) continue;
        for (const char* notACloser : {"Enter", "Space"}) {
            EXPECT_EQ(sentence.find(notACloser), std::string::npos)
                << "as if " << notACloser << " opened or closed the leaderboard: " << sentence;
        }
    }
    EXPECT_NE(sentenceWith("Start pauses a run and resumes it"), "") << LaunchOptions::usage();
}

TEST(LaunchOptions, RefusesBadCommandLinesWithAMessage) {
    // The refused lines cover an unknown device, a missing value, a negative, non-numeric or empty
    // seed, --headless without --script, --script without --headless, a misspelled option and
    // --fullscreen with --headless.
    const std::vector<std::vector<std::string_view>> bad{
        {"--device", "nokia"}, {"--device"},           {"--seed", "-1"},          {"--seed", "12x"},
        {"--seed", ""},        {"--headless"},         {"--script", "run.txt"},   {"--fulscreen"},
        {"--fullscreen", "--headless", "--script", "run.txt"},
    };
    for (const auto& arguments : bad) {
        // The first argument and the count are streamed to tell which line failed; no line in the
        // table is empty, so front() always has an element.
        EXPECT_THROW(parse(arguments), platform::ArgumentError) << arguments.front() << " " << arguments.size();
    }
}

TEST(LaunchOptions, AMessageQuotesTheArgumentItRefusesSafely) {
    const struct {
        std::vector<std::string_view> arguments;
        std::string message;
    } cases[] = {
        {{"--device", "nokia"}, "--device is iphone, ipad or desktop, not \"nokia\""},
        {{"--device", "\x1B[31mx\xC2\x9B" "2J"}, "--device is iphone, ipad or desktop, not \"\\x1B[31mx\\u009B2J\""},
        {{"--seed", "1\x9B" "2J"}, "--seed takes a whole number from 0 up, not \"1\\x9B2J\""},
        {{"--\x1B]0;x\x07"}, "unknown option \"--\\x1B]0;x\\x07\""},
        {{"--headless", "--script", "run.txt", "--fullscreen"}, "--fullscreen needs a window, not --headless"},
    };
    for (const auto& [arguments, message] : cases) {
        // No throw is reported through ADD_FAILURE; an exception of another type is not caught
        // here and escapes to gtest, which fails the test.
        try {
            parse(arguments);
            ADD_FAILURE() << message << ": accepted";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
}

}  // namespace
