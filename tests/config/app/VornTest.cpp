/*
 * Checks that Vorn's static fields start unset, that init copies the name, ids and ad units from
 * the configuration's child elements, and that the layout getters change with isIPAD.
 */
#include "config/app/Vorn.h"

#include <gtest/gtest.h>

#include "platform/util/XmlDocument.h"

TEST(Vorn, InitReadsTheIdentityFromTheConfiguration) {
    const platform::XmlDocument config = platform::XmlDocument::parse(
        "<config><name>Meadow</name><aid>com.example.meadow</aid><id>42</id><banner>b/1</banner>"
        "<interstitial>i/2</interstitial></config>");
    // Before init, the store link carries the text of the unset id.
    EXPECT_EQ(config::Vorn::APP_URL(), "http://apps.example.com/app/idnull") << "no store id before init";
    config::Vorn::init(config.root());
    EXPECT_EQ(config::Vorn::APP_NAME, "Meadow");
    EXPECT_EQ(config::Vorn::APP_ID, "com.example.meadow");
    EXPECT_EQ(config::Vorn::bannerID, "b/1");
    EXPECT_EQ(config::Vorn::interstitialID, "i/2");
    EXPECT_EQ(config::Vorn::GA_ID, "") << "an absent element gives an empty text";
    EXPECT_EQ(config::Vorn::APP_URL(), "http://apps.example.com/app/id42");
    // isIPAD is a plain static that the width getters read on each call, so it is set back to
    // false for the checks that follow.
    config::Vorn::isIPAD = true;
    EXPECT_EQ(config::Vorn::STAGE_BASE_WIDTH(), 1000);
    EXPECT_EQ(config::Vorn::UI_ADD_X(), 125);
    config::Vorn::isIPAD = false;
    EXPECT_EQ(config::Vorn::STAGE_BASE_WIDTH(), 750);
    EXPECT_EQ(config::Vorn::STAGE_TOUCH_HEIGHT(), 734);
}
