#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Value.h"
#include "toolkit/animation/AnPosiObject.h"

namespace vovuvuzo {
class DisplayObject;
class Tween;
}  // namespace vovuvuzo

namespace yolt {

struct MoveObject;

// Animates one display object between positions with tweens on the engine's juggler. A controller
// keeps a list of positions (the first is "default"); each has an origin and per kind the settings
// of its "show" (from an off state to the origin), "hide" (from the origin to an off state),
// "change" (a move) and "pop" (scale up and back) animations. The setters write to the position
// added last.
//
// Starting an animation first finishes the running one (its tweens are advanced to their end and
// their callbacks run), or is refused while tweens run when `canBreak` is false. Ownership: the
// tweens hold the controller until they complete, so a controller nobody keeps lives exactly as
// long as its animation; the controller holds its object weakly and its tweens only while they
// are on the juggler, so it never keeps either alive. Main thread only.
class An : public std::enable_shared_from_this<An> {
public:
    using Callback = std::function<void()>;

    static constexpr std::string_view POSI_DEFAULT = "default";
    static constexpr std::string_view SHOW = "show";
    static constexpr std::string_view HIDE = "hide";
    static constexpr std::string_view CHANGE = "change";
    static constexpr std::string_view POP = "pop";

    // ZembGrammar's verbose switch.
    static bool verbose() noexcept;

    // A null sprite raises platform::ArgumentError with an empty message. When x or y is NaN, the
    // default position's origin is the sprite's current position. The default position changes in
    // 0.2 s without delay, "linear".
    explicit An(std::shared_ptr<vovuvuzo::DisplayObject> sprite, double x = std::numeric_limits<double>::quiet_NaN(),
                double y = std::numeric_limits<double>::quiet_NaN());
    An(const An&) = delete;
    An& operator=(const An&) = delete;

    // Adds a position and makes it the one the setters write to; returns its index. "default"
    // makes a fresh position, any other name (or none) a deep copy of the default position. The
    // origin is set when neither x nor y is NaN. A non-empty name registers the position (a later
    // one of the same name takes the name over).
    int addPosi(double x = std::numeric_limits<double>::quiet_NaN(), double y = std::numeric_limits<double>::quiet_NaN(),
                std::string_view name = {});

    void setShowFrom(double x, double y, int fade = -1);
    void setShowFade(int fade = -1);
    void setShowScale(double scaleX, double scaleY);
    void setShowAdvanced(double time = 0.2, double delay = 0.0, std::string_view transition = "linear");
    void setHideTo(double x, double y, int fade = -1);
    void setHideFade(int fade = -1);
    void setHideScale(double scaleX, double scaleY);
    void setHideAdvanced(double time = 0.2, double delay = 0.0, std::string_view transition = "linear");
    void setChangeAdvanced(double time = 0.2, double delay = 0.0, std::string_view transition = "linear");
    void setPopFactor(double factor = 1.8);
    void setPopAdvanced(double time = 0.2, double delay = 0.0, std::string_view transition = "easeOutBounce");

    // Advances every tween running when it is called by its own total time, in order (a tween
    // still in its delay does not finish and runs on later), then forgets them all.
    void stop();

    // The animations. The position is chosen by an integral index or a registered name (one that
    // finds nothing chooses the default position); any other value keeps the current position.
    // `show` falls back to the "hide" settings and `hide` to the "show" settings; without settings
    // the call only finishes the running tweens.
    void show(const platform::Value& posiIndexOrName = platform::Value::null());
    void hide(const platform::Value& posiIndexOrName = platform::Value::null());
    void changePosi(const platform::Value& posiIndexOrName);
    void changeTo(double x, double y);
    void pop(const platform::Value& posiIndexOrName = platform::Value::null());

    bool canBreak() const noexcept { return mCanBreak; }
    void setCanBreak(bool value) noexcept { mCanBreak = value; }
    // The animated object; null once it is gone.
    std::shared_ptr<vovuvuzo::DisplayObject> sprite() const noexcept { return mSprite.lock(); }
    void setSprite(const std::shared_ptr<vovuvuzo::DisplayObject>& value) noexcept { mSprite = value; }
    // True while tweens this controller started have not completed.
    bool busy() noexcept;

    // Called without arguments, in this order, when a show or hide completes; onComplete alone
    // when a pop, changeTo or changePosi completes. onPopup when a pop reaches its peak.
    Callback onComplete;
    Callback onComplete2;
    Callback onComplete3;
    Callback onPopup;

private:
    using TweenList = std::vector<std::weak_ptr<vovuvuzo::Tween>>;

    // Steps 1 to 3 of every start: refusal, stop, the choice of position; false when refused.
    bool beginAnimation();
    void selectPosition(const platform::Value& posiIndexOrName);
    MoveObject* showOrHideSettings(std::string_view kind, std::string_view fallbackKind) const;
    void runShow(vovuvuzo::DisplayObject& object, const MoveObject& move);
    void runHide(vovuvuzo::DisplayObject& object, const MoveObject& move);
    void runMove(double x, double y);
    std::shared_ptr<vovuvuzo::Tween> makeTween(double time, std::string_view transition) const;
    // Adds the tween to the juggler and the running list; on completion it calls `callbacks` and
    // then leaves the list (also when a callback throws).
    void launch(const std::shared_ptr<vovuvuzo::Tween>& tween, void (*callbacks)(An&), bool addToJuggler = true);
    void kickTween(const vovuvuzo::Tween* tween) noexcept;
    void pruneCompleted() noexcept;
    // Moves the pivot without moving the object; a toolkit sprite's home moves with it.
    static void spToPivot(vovuvuzo::DisplayObject& object, double pivotX, double pivotY);
    void traceStop(const vovuvuzo::Tween& tween, std::size_t number, std::size_t count) const;

    std::weak_ptr<vovuvuzo::DisplayObject> mSprite;
    bool mCanBreak = true;
    std::vector<std::shared_ptr<AnPosiObject>> mPosiArr;
    std::map<std::string, std::shared_ptr<AnPosiObject>, std::less<>> mNameIndexOfPosiArr;
    std::shared_ptr<AnPosiObject> mRunPosi;
    std::shared_ptr<AnPosiObject> mSettingPosi;
    TweenList mRunTweens;
};

}  // namespace yolt
