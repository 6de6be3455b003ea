#pragma once

#include "platform/geom/Rectangle.h"

namespace config {

// The device the game runs on, found from the screen's pixel size: its kind, whether it is an
// iPad, the orientation, the texture scale factors and the design rectangle the stage shows.
class DeviceTypeVO {
public:
    static constexpr int ANDROID = 99;
    static constexpr int IPHONE4 = 2;
    static constexpr int IPHONE5 = 3;
    static constexpr int IPHONE6 = 4;
    static constexpr int IPHONE6PLUS = 5;
    static constexpr int IPAD = 11;
    static constexpr int IPAD3 = 12;
    static constexpr int IPHONE6_SIM = 1004;
    static constexpr int IPHONE6PLUS_SIM = 1005;

    // Looks the screen's short and long sides up in the table of known devices; an unknown size is
    // ANDROID. Every device gets the texture scale 4 and the asset scale 2.
    DeviceTypeVO(int width, int height);

    int deviceType = ANDROID;
    double scaleFactor = 1.0;
    double assetsScaleFactor = 1.0;
    bool isIPAD = false;
    bool isLandScape = false;
    // (0, 0, width, height) of the screen.
    platform::Rectangle viewPort;
    // The design rectangle: (-63, 0, 501, 667) on an iPad, else (0, 0, 375, 667).
    platform::Rectangle viewRect;
};

}  // namespace config
