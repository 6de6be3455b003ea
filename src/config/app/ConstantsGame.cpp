/*
 * Fills ConstantsGame's static fields at start-up: init applies the production switches, then
 * derives the platform, locale and device flags and picks the stage and play rectangles by the
 * iPad flag. The profile functions only set switches. A development or test profile applied after
 * init therefore overrides production. One applied before init has isTestMode and isShowlog reset,
 * but keeps its other switches.
 */
#include "config/app/ConstantsGame.h"

#include <string>
#include <vector>

#include "platform/system/Capabilities.h"

namespace config {

namespace {

constexpr platform::Rectangle IPAD_STAGE_RECT(-63, 0, 501, 667);
constexpr platform::Rectangle PHONE_STAGE_RECT(0, 0, 375, 667);
constexpr platform::Rectangle IPAD_PLAY_RECT(-63, 118, 501, 350);
constexpr platform::Rectangle PHONE_PLAY_RECT(0, 118, 375, 350);

// The user's first language in lower case; "en" when the runtime reports none.
std::string firstLanguage() {
    const std::vector<std::string> languages = platform::Capabilities::languages();
    std::string language = languages.empty() ? "en" : languages.front();
    // Only ASCII A to Z are lowered and other bytes pass unchanged, e.g. "zh-CN" becomes "zh-cn".
    for (char& character : language) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
    }
    return language;
}

}  // namespace

void ConstantsGame::init(int width, int height) {
    init_profile_production();
    isIOS = platform::Capabilities::manufacturer().find("iOS") != std::string::npos;
    isDesktop = platform::Capabilities::isDebugger();
    location = firstLanguage();
    // The match is a substring anywhere in the tag, so "zh-tw" and "en-cn" both count as Chinese;
    // TEST_LOCATION_EN forces isCN false regardless.
    const bool chineseLocale = location->find("cn") != std::string::npos || location->find("zh") != std::string::npos;
    isCN = chineseLocale && !TEST_LOCATION_EN;
    deviceVO = std::make_shared<DeviceTypeVO>(width, height);
    VIEW_PORT = deviceVO->viewPort;
    isIPAD = deviceVO->isIPAD;
    STAGE_RECT = isIPAD ? IPAD_STAGE_RECT : PHONE_STAGE_RECT;
    PLAY_RECT = isIPAD ? IPAD_PLAY_RECT : PHONE_PLAY_RECT;
}

void ConstantsGame::init_profile_production() {
    isTestMode = false;
    isShowlog = false;
}

void ConstantsGame::init_profile_development() {
    isTestMode = true;
    isShowlog = true;
    TEST_START_PART = 10;
    TEST_START_SCORE = 100;
}

void ConstantsGame::init_profile_test_usage() {
    isTestMode = true;
    TEST_NO_SAVE = true;
    TEST_SOUND_MUTE = true;
    TEST_START_PART = 10;
    TEST_START_SCORE = 100;
    TEST_IMMUNE_TO_SCORE = 1000;
}

}  // namespace config
