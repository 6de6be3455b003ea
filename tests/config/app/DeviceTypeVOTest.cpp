/*
 * Checks, for a table of screen sizes in both orientations, the device type, iPad and landscape
 * flags, fixed scale factors, view port and view rectangle that a DeviceTypeVO derives from a
 * width and a height. Each row builds one object and compares its fields, with the size traced so
 * that a failing row names itself.
 */
#include "config/app/DeviceTypeVO.h"

#include <gtest/gtest.h>

#include "platform/geom/Rectangle.h"

namespace {

using config::DeviceTypeVO;
using platform::Rectangle;

// Compares the four fields one at a time, so a failure shows which coordinate differs and, through
// what, which rectangle it belongs to.
void expectRectangle(const Rectangle& actual, const Rectangle& expected, const char* what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.width, expected.width) << what;
    EXPECT_EQ(actual.height, expected.height) << what;
}

TEST(DeviceTypeVO, ScreenSizesAreMatchedShortSideByLongSide) {
    const struct {
        int width;
        int height;
        int deviceType;
        bool isIPAD;
        bool isLandScape;
    } cases[] = {
        {750, 1334, DeviceTypeVO::IPHONE6, false, false},
        {1334, 750, DeviceTypeVO::IPHONE6, false, true},
        {375, 667, DeviceTypeVO::IPHONE6_SIM, false, false},
        {414, 736, DeviceTypeVO::IPHONE6PLUS_SIM, false, false},
        {640, 960, DeviceTypeVO::IPHONE4, false, false},
        {640, 1136, DeviceTypeVO::IPHONE5, false, false},
        {1242, 2208, DeviceTypeVO::IPHONE6PLUS, false, false},
        {768, 1024, DeviceTypeVO::IPAD, true, false},
        {2048, 1536, DeviceTypeVO::IPAD3, true, true},
        {720, 1280, DeviceTypeVO::ANDROID, false, false},
        {1024, 1024, DeviceTypeVO::ANDROID, false, false},
    };
    // The swapped row 1334 x 750 expects the same type as 750 x 1334 but with isLandScape set, so
    // the lookup ignores orientation; 720 x 1280 and the square 1024 x 1024 both expect ANDROID.
    for (const auto& example : cases) {
        const DeviceTypeVO device(example.width, example.height);
        SCOPED_TRACE(testing::Message() << example.width << " x " << example.height);
        EXPECT_EQ(device.deviceType, example.deviceType);
        EXPECT_EQ(device.isIPAD, example.isIPAD);
        EXPECT_EQ(device.isLandScape, example.isLandScape);
        EXPECT_EQ(device.scaleFactor, 4.0) << "every device loads the 4x textures";
        EXPECT_EQ(device.assetsScaleFactor, 2.0);
        // The view port is the physical size as passed, so the landscape rows get a wide view
        // port.
        expectRectangle(device.viewPort, Rectangle(0, 0, example.width, example.height), "viewPort");
        // Each phone row expects a 375 x 667 logical view; iPad rows expect a 501-wide view
        // shifted left by 63, which centres it on the 375-wide frame: (501 - 375) / 2 = 63.
        expectRectangle(device.viewRect, example.isIPAD ? Rectangle(-63, 0, 501, 667) : Rectangle(0, 0, 375, 667),
                        "viewRect");
    }
}

}  // namespace
