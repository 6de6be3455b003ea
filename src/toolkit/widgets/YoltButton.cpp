/*
 * Handles the button's touches. The constructor adds the images, sets BUTTON and listens for
 * touches; a beginning touch calls press and an ending one calls release. Each plays the animation
 * that the current mode's flags allow, and release then moves to the mode named as next. setRMode
 * copies a mode's flags into the fields the accessors report, and both animation controllers are
 * built on first use and then kept.
 */
#include "toolkit/widgets/YoltButton.h"

#include <array>
#include <utility>

#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "toolkit/animation/An.h"

namespace yolt {

namespace {

constexpr double PRESS_TIME = 0.1;
// The release animation always starts from this scale, whatever the press scale.
constexpr double RELEASE_SCALE = 0.7;
constexpr double RELEASE_TIME = 0.4;

}  // namespace

// The fields are isDownAn, isUpAn, isOn and nextMode. An off switch plays the press animation but
// no release one as it steps to SWITCH_ON, so it stays pressed. An on switch skips the press and
// plays the release as it steps back to SWITCH_OFF. BUTTON and the frozen modes play both and step
// to themselves.
const YoltButton::Mode YoltButton::BUTTON{true, true, false, "BUTTON"};
const YoltButton::Mode YoltButton::SWITCH_OFF{true, false, false, "SWITCH_ON"};
const YoltButton::Mode YoltButton::SWITCH_ON{false, true, true, "SWITCH_OFF"};
const YoltButton::Mode YoltButton::SWITCH_OFF_FROZEN{true, true, false, "SWITCH_OFF_FROZEN"};
const YoltButton::Mode YoltButton::SWITCH_ON_FROZEN{true, true, true, "SWITCH_ON_FROZEN"};

YoltButton::YoltButton(std::shared_ptr<vovuvuzo::Image> bg, std::shared_ptr<vovuvuzo::Image> title) {
    if (bg) {
        mBG = std::move(bg);
        addChild(mBG);
    }
    if (title) {
        mTitle = std::move(title);
        mTitle->alignPivot();
        addChild(mTitle);
    }
    // This call is needed even though mMode starts at BUTTON: the flag fields start false, and
    // without the copy press and release would do nothing.
    setRMode(BUTTON);
    setTouchable(true);
    setTouchGroup(true);
    addEventListener(vovuvuzo::TouchEvent::TOUCH, this, &YoltButton::onButtonTouch);
}

// Finds the mode by a linear scan over the names; an unknown name gives BUTTON.
const YoltButton::Mode& YoltButton::modeNamed(std::string_view name) {
    static const std::array<std::pair<std::string_view, const Mode*>, 5> modes{{
        {"BUTTON", &BUTTON},
        {"SWITCH_OFF", &SWITCH_OFF},
        {"SWITCH_ON", &SWITCH_ON},
        {"SWITCH_OFF_FROZEN", &SWITCH_OFF_FROZEN},
        {"SWITCH_ON_FROZEN", &SWITCH_ON_FROZEN},
    }};
    for (const auto& [modeName, mode] : modes) {
        if (modeName == name) return *mode;
    }
    return BUTTON;
}

void YoltButton::setRMode(const Mode& mode) {
    mMode = &mode;
    mIsDownAn = mode.isDownAn;
    mIsUpAn = mode.isUpAn;
    mIsOn = mode.isOn;
    mNextMode = &modeNamed(mode.nextMode);
}

const std::shared_ptr<An>& YoltButton::pressDownAn() {
    if (!mPressDownAn) {
        mPressDownAn = std::make_shared<An>(self());
        // The scale factor is read only here, so a new factor takes effect only after
        // setPressDownAn(nullptr) makes this controller be rebuilt.
        mPressDownAn->setHideScale(mPressScaleFactor, mPressScaleFactor);
        mPressDownAn->setHideAdvanced(PRESS_TIME, 0.0, vovuvuzo::Transitions::LINEAR);
    }
    return mPressDownAn;
}

const std::shared_ptr<An>& YoltButton::releaseUpAn() {
    if (!mReleaseUpAn) {
        mReleaseUpAn = std::make_shared<An>(self());
        mReleaseUpAn->setShowScale(RELEASE_SCALE, RELEASE_SCALE);
        mReleaseUpAn->setShowAdvanced(RELEASE_TIME, 0.0, vovuvuzo::Transitions::EASE_OUT_BACK);
    }
    return mReleaseUpAn;
}

void YoltButton::setSwitchMode() {
    setRMode(SWITCH_OFF);
}

void YoltButton::setSwitchFrozenMode() {
    setRMode(SWITCH_OFF_FROZEN);
}

bool YoltButton::isFrozenSwitch() const noexcept {
    return mMode == &SWITCH_OFF_FROZEN || mMode == &SWITCH_ON_FROZEN;
}

bool YoltButton::isSwitch() const noexcept {
    return mMode == &SWITCH_OFF || mMode == &SWITCH_ON;
}

void YoltButton::setSwitchOn() {
    if (isFrozenSwitch()) {
        setRMode(SWITCH_ON_FROZEN);
    } else if (isSwitch()) {
        setRMode(SWITCH_ON);
    }
}

void YoltButton::setSwitchOff() {
    if (isFrozenSwitch()) {
        setRMode(SWITCH_OFF_FROZEN);
    } else if (isSwitch()) {
        setRMode(SWITCH_OFF);
    }
}

void YoltButton::onButtonTouch(vovuvuzo::TouchEvent& event) {
    const std::shared_ptr<vovuvuzo::Touch> touch = event.getTouch(*this);
    // When the event holds no touch for this button there is nothing to do; phases other than
    // began and ended are ignored.
    if (!touch) return;
    if (touch->phase() == vovuvuzo::TouchPhase::BEGAN) {
        press();
    } else if (touch->phase() == vovuvuzo::TouchPhase::ENDED) {
        release();
    }
}

void YoltButton::press() {
    if (mIsDownAn) pressDownAn()->hide(true);
}

void YoltButton::release() {
    // The flag is read before setRMode, so the animation that plays belongs to the mode being
    // left.
    if (mIsUpAn) releaseUpAn()->show(true);
    setRMode(*mNextMode);
}

}  // namespace yolt
