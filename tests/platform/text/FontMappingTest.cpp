/*
 * Checks that familyFor maps runtime font names, in any case, to installed families: known faces
 * and the underscore aliases go to fixed families, the empty name goes to the sans default, and
 * any other name maps to itself with commas turned into spaces. familyList follows the mapped
 * family with the others as fallbacks, putting the Chinese family first for a Chinese face.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/FontMapping.h"

namespace {

using platform::FontMapping;

TEST(FontMappingTest, RuntimeNamesMapToInstalledFamiliesWithFallbacks) {
    struct Case {
        std::string name;
        std::string family;
    };
    for (const Case& c :
         {Case{"Verdana", "DejaVu Sans"}, Case{"ARIAL", "DejaVu Sans"}, Case{"_sans", "DejaVu Sans"},
          Case{"", "DejaVu Sans"}, Case{"Times New Roman", "DejaVu Serif"}, Case{"_typewriter", "DejaVu Sans Mono"},
          Case{"SHeiti", "WenQuanYi Micro Hei"}, Case{"Some Face", "Some Face"}, Case{"Odd,Name", "Odd Name"}}) {
        SCOPED_TRACE("font name '" + c.name + "'");
        EXPECT_EQ(FontMapping::familyFor(c.name), c.family);
    }
    EXPECT_EQ(FontMapping::familyList("Verdana"), "DejaVu Sans, WenQuanYi Micro Hei");
    EXPECT_EQ(FontMapping::familyList("SHeiti"), "WenQuanYi Micro Hei, DejaVu Sans")
        << "Latin characters of a Chinese face's text still find a face";
    EXPECT_EQ(FontMapping::familyList("Georgia"), "DejaVu Serif, DejaVu Sans, WenQuanYi Micro Hei");
}

}  // namespace
