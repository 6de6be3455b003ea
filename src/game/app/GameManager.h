#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/events/EventDispatcher.h"
#include "game/app/KeyControls.h"

namespace platform {
class NativeEvent;
class Stage;
}  // namespace platform

namespace vovuvuzo {
class Event;
class KeyboardEvent;
class TouchEvent;
}  // namespace vovuvuzo

namespace yolt {
class YoltButton;
}  // namespace yolt

namespace game {

class GameEndPanel;
class GameServices;
class GameView;
class LeaderboardPanel;
class PausePanel;
class QgroupPanel;
class SplashPanel;
class WaitingPanel;

// The game's conductor: builds the five screens once, starts the services (analytics, ads, rating,
// leaderboard), shows the title panel and from then on switches screens on panel buttons (acting
// when a touch on a button ends) and on the play screen's events. Every screen is added to the
// world's content layer and reused for the whole process. On the iOS profiles the end panel's
// leaderboard and rate buttons show the waiting panel while Game Center's leaderboard or the
// store page opens. On the desktop profile the leaderboard button shows the game's own panel of
// this machine's best runs (LeaderboardPanel, made on its first showing), which a touch outside
// its card, its close button, a pause key or a controller's Back or Guide closes; the rate button
// opens the game's page in the desktop's software centre, with the waiting panel meanwhile. The
// keys (KeyControls), broadcast by the engine to its stage, and the game controllers' inputs
// (PadControls), heard on the native stage, act while the engine runs as touches on the buttons
// they stand for, through the same code, where a touch on the button's centre would reach it: an
// arrow key held as a finger held on that arrow, which looks pressed as under a finger, the
// main-button key as a tap on the title's start or, once it shows, the end panel's restart, the
// leaderboard key (or a controller's north button) as a tap on the end panel's leaderboard button.
// Unlike fingers, the newest key holding an arrow steers, and letting go of it while another key
// still holds an arrow presses that one again: keys rolled from one arrow to the other keep
// steering. While the engine is stopped the arrows' keys and inputs are followed on the native
// stage without acting, so that what holds an arrow when it runs again steers at once.
// Owned by the main object; main thread only.
class GameManager : public vovuvuzo::EventDispatcher {
public:
    // Delay between the end of a run and the end panel, in seconds.
    static constexpr double END_PANEL_DELAY = 0.4;
    // How long the waiting panel stays while Game Center's leaderboard or the store page (the
    // software centre's page on the desktop) opens, in seconds; a page that cannot be opened closes
    // it at once.
    static constexpr double LEADERBOARD_WAIT = 4.0;
    static constexpr double RATE_WAIT = 2.0;
    // The priority at which the game manager hears the controllers on the native stage.
    static constexpr int CONTROLLER_PRIORITY = 1;

    GameManager();
    ~GameManager() override;

    const std::shared_ptr<SplashPanel>& splashPanel() const noexcept { return mSplashPanel; }
    const std::shared_ptr<GameEndPanel>& gameEndPanel() const noexcept { return mGameEndPanel; }
    const std::shared_ptr<WaitingPanel>& waitingPanel() const noexcept { return mWaitingPanel; }
    const std::shared_ptr<QgroupPanel>& qgroupPanel() const noexcept { return mQgroupPanel; }
    const std::shared_ptr<PausePanel>& pausePanel() const noexcept { return mPausePanel; }
    const std::shared_ptr<GameView>& gameView() const noexcept { return mGameView; }
    // Null until the leaderboard button first shows it.
    const std::shared_ptr<LeaderboardPanel>& leaderboardPanel() const noexcept { return mLeaderboardPanel; }

    // Debugging operations no control triggers: shows or hides the profiler; registers the user
    // with the ranking server again.
    void onShowFPS();
    void onRefreshData();

    // Whether a run that can still be played shows: the play screen is on the stage, the end panel
    // is not, and no hit has ended the run.
    bool playableRunShows() const noexcept;
    // Lays the pause panel over the screens, and takes it away.
    void showPausePanel();
    void hidePausePanel();
    // While the engine is stopped nothing steers: the arrows look released again, as under fingers
    // lifted, and the inputs holding them stay held, followed on the native stage meanwhile.
    void letGoOfArrows();
    // Once the engine runs again, what holds an arrow then steers at once, as pressed again.
    void steerHeld();
    // Every key counts as released, as when the window loses the focus, whose keys' releases it
    // does not hear; the controllers' inputs stay held.
    void releaseKeyboard();

private:
    using Control = KeyControls::Control;
    using Input = KeyControls::Input;

    void init();
    void listenForKeys();
    void onKey(vovuvuzo::KeyboardEvent& event);
    void onNativeKey(platform::NativeEvent& event);
    void onGamepad(platform::NativeEvent& event);
    void moveStick(std::int32_t controller, double value);
    static bool typingInAField();
    static bool engineRuns();
    void pressInput(const Input& input, Control control);
    void releaseInput(const Input& input);
    void pressArrow(const Input& input, Control arrow);
    // The arrow that steers now, as pressed again; None lets go of the arrows.
    void steer(Control arrow);
    yolt::YoltButton& arrowButton(Control arrow) const;
    void pressMainButton();
    void pressLeaderboardButton();
    // Acts as a touch ending on the target does.
    void pressButton(const vovuvuzo::EventDispatcher* target);
    void initServices();
    void onBtn(vovuvuzo::TouchEvent& event);
    // Runs the row of the button table the target matches; false when it matches no row with the
    // button sound.
    bool actOnButton(const vovuvuzo::EventDispatcher* target);
    void openLeaderboard(GameServices& services);
    void openRatingPage(GameServices& services);
    // Fills the leaderboard panel with the best runs and adds it on top.
    void showLeaderboardPanel();
    // What a pause key or button does to the screens: closes the leaderboard panel.
    void closeLeaderboardPanel();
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
    std::shared_ptr<PausePanel> mPausePanel;
    std::shared_ptr<GameView> mGameView;
    std::shared_ptr<LeaderboardPanel> mLeaderboardPanel;
    // The keys and the controllers' inputs held.
    KeyControls mKeys;
    // Where the controllers are heard.
    std::weak_ptr<platform::Stage> mNativeStage;
    // One object per showing of the waiting panel, replaced by the next.
    std::shared_ptr<const int> mWaitingShowing;
};

}  // namespace game
