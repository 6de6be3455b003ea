#pragma once

#include <memory>
#include <vector>

#include "platform/ext/UIView.h"

namespace platform {

class NativeEvent;
class Stage;
class UIViewController;

// The application's window of the stand-in user-interface kit: the view that native extensions add
// their views to. Installed on the native stage it lies on top of the native display list, scaled
// from points to stage pixels (UIScreen). A finger or mouse press that lands on one of its shown,
// interactive views belongs to the window until it is lifted: the stage's other listeners (the
// game's engine, the log console's corner gesture) do not hear it, nor the click it makes. Everywhere else input reaches the game and the native display list
// below as before: the window itself is never the pointer's target, even where its views without
// user interaction lie. Main thread only.
class UIWindow : public UIView {
public:
    UIWindow();

    // The application's window, made on first use.
    static const std::shared_ptr<UIWindow>& keyWindow();

    // Puts the key window on `stage` (taking it off the stage it was on); null takes it off.
    static void install(const std::shared_ptr<Stage>& stage);

    // The controller whose presentations cover the window (its own view is never shown).
    const std::shared_ptr<UIViewController>& rootViewController();

protected:
    bool hitTestOwnContent(double /*x*/, double /*y*/) const override { return false; }

private:
    // The key of a pointer: the touch point id of a finger, MOUSE for the mouse.
    static constexpr int MOUSE = 0;

    void attach(const std::shared_ptr<Stage>& stage);
    void listen(Stage& stage, bool on);
    void onPointer(NativeEvent& event);
    bool takesPointAt(double x, double y);

    std::weak_ptr<Stage> mStage;
    // The pointers claimed now; its room is kept, so routing a pointer allocates nothing.
    std::vector<int> mClaimed;
    std::shared_ptr<UIViewController> mRootViewController;
};

}  // namespace platform
