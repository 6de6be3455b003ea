#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/app/DeviceTypeVO.h"
#include "platform/geom/Rectangle.h"

namespace config {

// The game's configuration, filled once at start-up by init before any engine object exists:
// platform and locale flags, the device, the engine's viewport, the stage and play-band
// rectangles in design points, and the test switches that the profiles set.
class ConstantsGame {
public:
    // Test switches.
    static inline bool TEST_NO_SAVE = false;
    static inline bool TEST_SKIP_FIGHT = false;
    static inline bool TEST_LOCATION_EN = false;
    static inline bool TEST_SOUND_MUTE = false;
    static inline int TEST_IMMUNE_TO_SCORE = 0;
    // -1: no override.
    static inline int TEST_START_PART = -1;
    static inline int TEST_START_SCORE = -1;
    static inline bool isTestMode = false;
    // Log mode: start-up shows the on-screen log field.
    static inline bool isShowlog = false;
    static inline bool isConnectLocal = false;

    // Set by init.
    static inline bool isIOS = true;
    static inline bool isIPAD = false;
    // A debugger build of the runtime: start-up leaves the application's activate and deactivate
    // events alone.
    static inline bool isDesktop = false;
    static inline bool isCN = true;
    static inline std::optional<platform::Rectangle> VIEW_PORT;
    static inline std::optional<platform::Rectangle> STAGE_RECT;
    static inline std::optional<platform::Rectangle> PLAY_RECT;
    // The first preferred language in lower case ("en" when the user names none).
    static inline std::optional<std::string> location;
    static inline std::shared_ptr<DeviceTypeVO> deviceVO;

    ConstantsGame() = delete;

    // Applies the production profile, then reads the runtime's manufacturer, debugger flag and
    // languages and describes the device of the given full-screen pixel size.
    static void init(int width, int height);

    // Each sets the switches of one profile and leaves the others as they are.
    static void init_profile_production();
    static void init_profile_development();
    static void init_profile_test_usage();
};

}  // namespace config
