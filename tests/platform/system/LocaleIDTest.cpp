/*
 * Checks that getRegion takes the region subtag from a tag with either separator and in any case,
 * falls back to a usual region for some bare languages, and gives empty for others.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/LocaleID.h"

TEST(LocaleIDTest, RegionFromTheTagElseTheLanguagesUsualRegion) {
    const struct {
        std::string tag;
        std::string region;
    } cases[] = {
        {"en-US", "US"}, {"en_gb", "GB"}, {"zh-Hans-CN", "CN"}, {"es-419", "419"}, {"zh-Hans", "CN"},
        {"zh", "CN"},    {"EN", "US"},    {"ja", "JP"},         {"de", "DE"},     {"fr", "FR"},
        {"it", ""},      {"x", ""},       {"", ""},             {"de-1996", "DE"},
    };
    for (const auto& [tag, region] : cases) {
        EXPECT_EQ(platform::LocaleID(tag).getRegion(), region) << tag;
    }
}
