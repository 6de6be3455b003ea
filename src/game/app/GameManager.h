#pragma once

#include <functional>
#include <memory>

#include "engine/events/EventDispatcher.h"
#include "game/app/KeyControls.h"

namespace vovuvuzo {
class Event;
class KeyboardEvent;
class TouchEvent;
}  // namespace vovuvuzo

namespace game {

class GameEndPanel;
class GameView;
class QgroupPanel;
class SplashPanel;
class WaitingPanel;

// The game's conductor: builds the five screens once, starts the services (analytics, ads, rating,
// leaderboard), shows the title panel and from then on switches screens on panel buttons (acting
// when a touch on a button ends) and on the play screen's events. Every screen is added to the
// world's content layer and reused for the whole process. The keys (KeyControls), broadcast by the
// engine to its stage, act as touches on the buttons they stand for, through the same code, where
// a touch on the button's centre would reach it: an arrow key held as a finger held on that arrow,
// the main-button key as a tap on the title's start or, once it shows, the end panel's restart.
// Owned by the main object; main thread only.
class GameManager : public vovuvuzo::EventDispatcher {
public:
    // Delay between the end of a run and the end panel, in seconds.
    static constexpr double END_PANEL_DELAY = 0.4;
    // How long the waiting panel stays while the leaderboard or the store page opens, in seconds; a
    // store page that cannot be opened closes it at once.
    static constexpr double LEADERBOARD_WAIT = 4.0;
    static constexpr double RATE_WAIT = 2.0;

    GameManager();

    const std::shared_ptr<SplashPanel>& splashPanel() const noexcept { return mSplashPanel; }
    const std::shared_ptr<GameEndPanel>& gameEndPanel() const noexcept { return mGameEndPanel; }
    const std::shared_ptr<WaitingPanel>& waitingPanel() const noexcept { return mWaitingPanel; }
    const std::shared_ptr<QgroupPanel>& qgroupPanel() const noexcept { return mQgroupPanel; }
    const std::shared_ptr<GameView>& gameView() const noexcept { return mGameView; }

    // Debugging operations no control triggers: shows or hides the profiler; registers the user
    // with the ranking server again.
    void onShowFPS();
    void onRefreshData();

    // Whether a run shows: the play screen is on the stage, the end panel is not.
    bool runShows() const noexcept;
    // Every key counts as released, letting go of the arrow one held, as every finger lifted
    // does; the keys' own releases then change nothing.
    void releaseKeys();

private:
    void init();
    void listenForKeys();
    void onKey(vovuvuzo::KeyboardEvent& event);
    static bool typingInAField();
    void pressArrowKey(const vovuvuzo::KeyboardEvent& event, bool up);
    void pressMainButton();
    // Acts as a touch ending on the target does.
    void pressButton(const vovuvuzo::EventDispatcher* target);
    void initServices();
    void onBtn(vovuvuzo::TouchEvent& event);
    // Runs the row of the button table the target matches; false when it matches no row with the
    // button sound.
    bool actOnButton(const vovuvuzo::EventDispatcher* target);
    // Adds the waiting panel on top, to close itself after `seconds`: a new showing of it.
    void showWaiting(double seconds);
    // What closes the waiting panel on the next frame while the showing of now lasts: a page that
    // cannot be opened has nothing to wait for, and a later showing waits for something else.
    std::function<void()> closeWaitingAtOnce() const;
    void startRun();
    void onGameEvent(vovuvuzo::Event& event);
    void showEndPanel();
    void onShowOver();

    std::shared_ptr<SplashPanel> mSplashPanel;
    std::shared_ptr<GameEndPanel> mGameEndPanel;
    std::shared_ptr<WaitingPanel> mWaitingPanel;
    std::shared_ptr<QgroupPanel> mQgroupPanel;
    std::shared_ptr<GameView> mGameView;
    KeyControls mKeys;
    // One object per showing of the waiting panel, replaced by the next.
    std::shared_ptr<const int> mWaitingShowing;
};

}  // namespace game
