/*
 * Measures the screen in points from the key window's stage profile.
 */
#include "platform/ext/UIScreen.h"

#include "platform/ext/UIWindow.h"
#include "platform/stage/Stage.h"
#include "platform/system/DeviceProfile.h"

namespace platform {

Rectangle UIScreen::bounds() {
    const Stage* stage = UIWindow::keyWindow()->stage();
    // Before the window is installed there is no stage, so the "iphone" profile is used.
    const DeviceProfile profile = stage ? stage->deviceProfile() : DeviceProfile::named("iphone");
    // A full-screen width of 750 pixels gives 750 / 2 = 375 points.
    return Rectangle(0.0, 0.0, profile.fullScreenWidth / SCALE, profile.fullScreenHeight / SCALE);
}

}  // namespace platform
