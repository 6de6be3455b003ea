/*
 * Sizes the portrait smart banner from the screen's bounds at call time: 768 by 1024 gives 768 by
 * 90.
 */
#include "platform/ext/GADAdSize.h"

#include "platform/ext/UIScreen.h"

namespace platform {

GADAdSize GADAdSize::smartBannerPortrait() {
    const Rectangle screen = UIScreen::bounds();
    return GADAdSize{screen.width, screen.height > TALL_SCREEN_HEIGHT ? 90.0 : 50.0};
}

}  // namespace platform
