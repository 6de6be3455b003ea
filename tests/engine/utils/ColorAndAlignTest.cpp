/*
 * Checks how Color packs and unpacks channels and how the HAlign, VAlign and ScaleMode validators
 * accept names. The Color tests fix the byte layout: alpha in the top byte, then red, green and
 * blue. They also show that channel values are shifted in without masking. The validator test puts
 * all three isValid functions into one table of function, name and expected answer.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/utils/Color.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/ScaleMode.h"
#include "engine/utils/VAlign.h"

namespace colorandaligntest {

using namespace vovuvuzo;

TEST(Color, PacksAndUnpacksChannels) {
    const std::uint32_t color = Color::argb(0x80, 0x12, 0x34, 0x56);
    EXPECT_EQ(color, 0x80123456u);
    EXPECT_EQ(Color::getAlpha(color), 0x80);
    EXPECT_EQ(Color::getRed(color), 0x12);
    EXPECT_EQ(Color::getGreen(color), 0x34);
    EXPECT_EQ(Color::getBlue(color), 0x56);
    EXPECT_EQ(Color::rgb(0xC0, 0xC0, 0xC0), Color::SILVER);
    EXPECT_EQ(Color::getRed(Color::FUCHSIA), 0xFF);
    EXPECT_EQ(Color::getGreen(Color::FUCHSIA), 0);
}

// The expected values are what plain shifts into a 32-bit word give: 256 lands in bit 24, -1 fills
// bits 16 to 31, and the ninth bit of 0x1FF falls off the top.
TEST(Color, ChannelsAreNotMasked) {
    EXPECT_EQ(Color::rgb(256, 0, 0), 0x1000000u) << "red overflows into the alpha byte";
    EXPECT_EQ(Color::rgb(-1, 0, 0), 0xFFFF0000u) << "a negative channel sets every higher bit";
    EXPECT_EQ(Color::argb(0x1FF, 0, 0, 0), 0xFF000000u) << "alpha bits beyond 32 are dropped";
}

TEST(NameSets, IsValidIsCaseSensitive) {
    struct Case {
        // Taking isValid as a plain function pointer lets the three name sets share one table.
        bool (*isValid)(std::string_view);
        std::string_view name;
        bool valid;
    };
    const Case cases[] = {
        {HAlign::isValid, "left", true},        {HAlign::isValid, "Left", false},
        {HAlign::isValid, "center", true},      {HAlign::isValid, "right", true},
        {HAlign::isValid, "top", false},        {HAlign::isValid, "", false},
        {VAlign::isValid, "center", true},      {VAlign::isValid, "top", true},
        {VAlign::isValid, "bottom", true},      {VAlign::isValid, "left", false},
        {ScaleMode::isValid, "showAll", true},  {ScaleMode::isValid, "showall", false},
        {ScaleMode::isValid, "noBorder", true}, {ScaleMode::isValid, "none", true},
        {ScaleMode::isValid, "stretch", false},
    };
    // The streamed name shows which row failed, and the quotes make the empty string visible.
    for (const Case& c : cases) EXPECT_EQ(c.isValid(c.name), c.valid) << "'" << c.name << "'";
}

}  // namespace colorandaligntest
