#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Sprite.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/Value.h"

namespace vovuvuzo {
class TouchEvent;
class Tween;
}  // namespace vovuvuzo

namespace yolt {

class ZembAnimation;

// The toolkit's base sprite: an engine sprite with a home position (where show and hide put it),
// two free tags, touch-end callbacks, three small effects (pop, popup, shake), pivot alignment on a
// logic rectangle, a debug rectangle, a position report, and the hooks `update` and `getInfo` for
// subclasses. Effects run on the current engine's juggler and need the sprite to be held by a
// std::shared_ptr; their tweens hold it while they run. Main thread only.
class YoltSprite : public vovuvuzo::Sprite {
public:
    using Callback = std::function<void()>;

    // The sprite listens to its own "touch" events (see onTouch).
    YoltSprite();

    // Hooks for subclasses that show a value or report their state; both raise platform::Error
    // "[ZembSprite] not override" here.
    virtual void update(const platform::Value& data);
    virtual platform::Value getInfo();

    // Appends a touch-end callback; one added twice is called twice. There is no removal.
    virtual void addTouchFn(Callback function);
    // The touch-end callbacks themselves.
    virtual std::vector<Callback>& touchEndVec() { return mOnTouchEnds; }

    // Both put the sprite at its home position and then, with an animation registry, hand the
    // sprite to it (hide with a callback that closes the sprite).
    virtual void hide(const std::shared_ptr<ZembAnimation>& animation, const platform::Point& grid, int index = 0,
                      int total = 0);
    virtual void show(const std::shared_ptr<ZembAnimation>& animation, const platform::Point& grid, int index = 0,
                      int total = 0);
    // Hands the sprite and its home position to the registry; nothing without one.
    virtual void change(const std::shared_ptr<ZembAnimation>& animation, const platform::Point& grid);

    // Centres the pivot on the content without moving the sprite, then pops it through a new
    // animation controller that nobody keeps: after `delay`, up to `factor` in time x 0.25 s
    // (then `completion`), back to scale 1 in time x 0.75 s with "easeOutBounce".
    virtual void pop(double factor = 1.2, double time = 0.2, double delay = 0.0, Callback completion = nullptr);
    // Completes a running popup first, aligns the pivot on the centre of the logic rectangle (that
    // place becomes home), then scales by `scalePopup` in scaleTime x 0.08 s ("easeOut", after
    // `delay`), calls `middleFunction` at the peak, and returns to the starting scale in
    // scaleTime x 0.6 s ("easeOutBounce").
    virtual void popup(Callback middleFunction = nullptr, double scalePopup = 1.25, double scaleTime = 1.0,
                       double delay = 0.0);
    // Shakes the sprite `distance` points left, right and back in 0.5 s; ignored while shaking.
    virtual void shake(int distance = 20);

    // Traces where the sprite is, now or after `offset` seconds.
    virtual void traceWhere(double offset = 0.0);
    // Moves the pivot to the aligned point of the logic rectangle ("left"/"center"/"right",
    // "top"/"center"/"bottom") without moving the sprite, and makes the result home. Another name
    // gives a NaN pivot and position.
    virtual void perfectAlign(std::string_view hAlign = "center", std::string_view vAlign = "center");
    // A rectangle becomes the logic rectangle itself (null changes nothing); a display object sets
    // it to a new rectangle of that object's bounds in its own space, taken now.
    virtual void setLogicRect(std::shared_ptr<platform::Rectangle> value);
    virtual void setLogicRect(const vovuvuzo::DisplayObject& value);
    // The logic rectangle, or a new rectangle of the current bounds in the sprite's own space.
    virtual std::shared_ptr<platform::Rectangle> getLogicRect();
    // Adds a translucent red debug rectangle of the sprite's current size one second from now.
    virtual void testShowRect();
    // Removes the sprite from its parent without disposing it.
    virtual void close();

    virtual double zembX() const { return mOx; }
    virtual void setZembX(double value) { mOx = value; }
    virtual double zembY() const { return mOy; }
    virtual void setZembY(double value) { mOy = value; }
    virtual const std::optional<std::string>& zembName() const { return mZembName; }
    virtual void setZembName(std::optional<std::string> value) { mZembName = std::move(value); }
    virtual const std::optional<std::string>& zembType() const { return mZembType; }
    virtual void setZembType(std::optional<std::string> value) { mZembType = std::move(value); }
    // The sprite itself as an engine display object.
    virtual std::shared_ptr<vovuvuzo::DisplayObject> display();
    // The current bounds in the sprite's own space, with the pivot point as origin.
    virtual platform::Rectangle zembBound();

    std::string_view className() const noexcept override { return "YoltSprite"; }

protected:
    // Calls the touch-end callbacks in order when the event carries an "ended" touch of this
    // sprite or of a descendant, wherever the finger was lifted.
    virtual void onTouch(vovuvuzo::TouchEvent& event);

    // This sprite, shared; raises std::bad_weak_ptr when no std::shared_ptr holds it.
    std::shared_ptr<YoltSprite> self();

private:
    static double alignFactor(std::string_view name) noexcept;
    void finishRunningPopup();
    void reportWhere() const;
    void onShowRect();

    double mOx = std::numeric_limits<double>::quiet_NaN();
    double mOy = std::numeric_limits<double>::quiet_NaN();
    std::optional<std::string> mZembName;
    std::optional<std::string> mZembType;
    std::shared_ptr<platform::Rectangle> mLogicRect;
    // The running step of popup; the juggler holds it.
    std::weak_ptr<vovuvuzo::Tween> mPopupTween;
    bool mIsShaking = false;
    std::vector<Callback> mOnTouchEnds;
};

}  // namespace yolt
