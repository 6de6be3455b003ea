#include "game/app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Error.h"

namespace {

using game::LaunchOptions;

LaunchOptions parse(std::vector<std::string_view> arguments) { return LaunchOptions::parse(arguments); }

TEST(LaunchOptions, DefaultsToADesktopWindowAndReadsEveryOption) {
    const LaunchOptions defaults = parse({});
    EXPECT_EQ(defaults.device, "desktop") << "a window shows no ads and no store rating";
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

TEST(LaunchOptions, HelpAndVersionNeedNothingElse) {
    EXPECT_TRUE(parse({"--headless", "--help"}).help);
    EXPECT_TRUE(parse({"--headless", "--version"}).version);
    EXPECT_FALSE(parse({}).version);
}

TEST(LaunchOptions, RefusesBadCommandLinesWithAMessage) {
    const std::vector<std::vector<std::string_view>> bad{
        {"--device", "nokia"}, {"--device"},           {"--seed", "-1"},          {"--seed", "12x"},
        {"--seed", ""},        {"--headless"},         {"--script", "run.txt"},   {"--fulscreen"},
        {"--fullscreen", "--headless", "--script", "run.txt"},
    };
    for (const auto& arguments : bad) {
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
        try {
            parse(arguments);
            ADD_FAILURE() << message << ": accepted";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
}

}  // namespace
