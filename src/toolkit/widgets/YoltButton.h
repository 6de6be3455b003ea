#pragma once

#include <memory>
#include <string_view>

#include "toolkit/boards/YoltCook.h"

namespace vovuvuzo {
class Image;
class TouchEvent;
}  // namespace vovuvuzo

namespace yolt {

class An;

// The toolkit's image button, which can also act as an on/off switch: an optional background
// image and an optional title image centred on the button's origin. It shrinks while a finger is
// down on it and springs back when the finger is lifted (wherever), then steps to the next mode.
// It groups the touches of its images, so that a touch on either has the button as its target;
// it raises no events: owners compare touch targets with their buttons. Held by std::shared_ptr.
class YoltButton : public YoltCook {
public:
    // A mode: whether a beginning touch plays the press animation, whether an ending one plays the
    // release animation, the switch state it stands for, and the name of the mode a completed
    // touch steps to. The five modes below are the only ones; they are compared by identity.
    struct Mode {
        bool isDownAn;
        bool isUpAn;
        bool isOn;
        std::string_view nextMode;
    };

    static const Mode BUTTON;
    static const Mode SWITCH_OFF;
    static const Mode SWITCH_ON;
    static const Mode SWITCH_OFF_FROZEN;
    static const Mode SWITCH_ON_FROZEN;

    // Either image may be null. The background is added as it is, the title (pivot centred) over it.
    YoltButton(std::shared_ptr<vovuvuzo::Image> bg, std::shared_ptr<vovuvuzo::Image> title);

    // The controllers of the press and release animations, made on first use.
    const std::shared_ptr<An>& pressDownAn();
    void setPressDownAn(std::shared_ptr<An> value) { mPressDownAn = std::move(value); }
    const std::shared_ptr<An>& releaseUpAn();
    void setReleaseUpAn(std::shared_ptr<An> value) { mReleaseUpAn = std::move(value); }

    // What a touch beginning on the button does (the press animation, where the mode plays one),
    // for a control that stands for a finger on it; release() is what the touch's end does (the
    // release animation, where the mode plays one, then the next mode).
    void press();
    void release();

    void setSwitchMode();
    void setSwitchFrozenMode();
    // Set the switch state; frozen switches stay frozen, a plain button stays as it is.
    void setSwitchOn();
    void setSwitchOff();

    // Only stored: the images shown stay those given to the constructor.
    const std::shared_ptr<vovuvuzo::Image>& bg() const noexcept { return mBG; }
    void setBg(std::shared_ptr<vovuvuzo::Image> value) { mBG = std::move(value); }
    const std::shared_ptr<vovuvuzo::Image>& title() const noexcept { return mTitle; }
    void setTitle(std::shared_ptr<vovuvuzo::Image> value) { mTitle = std::move(value); }
    // Read once, when the press controller is made.
    double pressScaleFactor() const noexcept { return mPressScaleFactor; }
    void setPressScaleFactor(double value) noexcept { mPressScaleFactor = value; }

    bool isDownAn() const noexcept { return mIsDownAn; }
    bool isUpAn() const noexcept { return mIsUpAn; }
    bool isOn() const noexcept { return mIsOn; }
    const Mode& nextMode() const noexcept { return *mNextMode; }

    std::string_view className() const noexcept override { return "YoltButton"; }

protected:
    const Mode& rMode() const noexcept { return *mMode; }
    // Makes the mode current, copies its flags and looks up the mode it steps to.
    void setRMode(const Mode& mode);

private:
    static const Mode& modeNamed(std::string_view name);
    bool isFrozenSwitch() const noexcept;
    bool isSwitch() const noexcept;
    void onButtonTouch(vovuvuzo::TouchEvent& event);

    const Mode* mMode = &BUTTON;
    bool mIsDownAn = false;
    bool mIsUpAn = false;
    bool mIsOn = false;
    const Mode* mNextMode = &BUTTON;
    std::shared_ptr<vovuvuzo::Image> mBG;
    std::shared_ptr<vovuvuzo::Image> mTitle;
    double mPressScaleFactor = 0.8;
    std::shared_ptr<An> mPressDownAn;
    std::shared_ptr<An> mReleaseUpAn;
};

}  // namespace yolt
