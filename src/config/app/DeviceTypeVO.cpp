/*
 * Classifies a screen by its pixel size against a fixed table of known resolutions, comparing
 * short and long sides so that orientation does not matter, and sets the design view rectangle
 * from the iPad flag the match gives.
 */
#include "config/app/DeviceTypeVO.h"

#include <array>

namespace config {

namespace {

struct KnownDevice {
    int shortSide;
    int longSide;
    int deviceType;
    bool isIPAD;
};

constexpr std::array<KnownDevice, 8> KNOWN_DEVICES{{
    {375, 667, DeviceTypeVO::IPHONE6_SIM, false},
    {414, 736, DeviceTypeVO::IPHONE6PLUS_SIM, false},
    {640, 960, DeviceTypeVO::IPHONE4, false},
    {640, 1136, DeviceTypeVO::IPHONE5, false},
    {750, 1334, DeviceTypeVO::IPHONE6, false},
    {1242, 2208, DeviceTypeVO::IPHONE6PLUS, false},
    {768, 1024, DeviceTypeVO::IPAD, true},
    {1536, 2048, DeviceTypeVO::IPAD3, true},
}};

constexpr platform::Rectangle IPAD_VIEW_RECT(-63, 0, 501, 667);
constexpr platform::Rectangle PHONE_VIEW_RECT(0, 0, 375, 667);

}  // namespace

DeviceTypeVO::DeviceTypeVO(int width, int height) : viewPort(0, 0, width, height) {
    // A square screen counts as portrait; 1334 x 750 and 750 x 1334 both become short 750, long
    // 1334.
    isLandScape = height < width;
    const int shortSide = isLandScape ? height : width;
    const int longSide = isLandScape ? width : height;
    for (const KnownDevice& device : KNOWN_DEVICES) {
        // No match leaves deviceType ANDROID and isIPAD false, so an unknown tablet gets the phone
        // view rectangle.
        if (device.shortSide == shortSide && device.longSide == longSide) {
            deviceType = device.deviceType;
            isIPAD = device.isIPAD;
        }
    }
    scaleFactor = 4.0;
    assetsScaleFactor = 2.0;
    viewRect = isIPAD ? IPAD_VIEW_RECT : PHONE_VIEW_RECT;
}

}  // namespace config
