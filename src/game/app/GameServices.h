#pragma once

#include <functional>
#include <memory>

namespace game {

// What the game asks of the services: sound, ads, analytics, the ranking server, rating and the
// leaderboard. Start-up installs the implementation over the real services; tests install a
// recording one. Main thread only.
class GameServices {
public:
    virtual ~GameServices() = default;

    // The installed services; raises an error naming install when there are none.
    static GameServices& current();
    // Installs the services the game uses from now on (null removes them).
    static void install(std::shared_ptr<GameServices> services) noexcept;

    // Sound.
    virtual void playBtn() = 0;
    virtual void playHit() = 0;
    virtual void playPass() = 0;
    // The new-best sound when `isNewRecord`, else the game-over sound.
    virtual void playGameover(bool isNewRecord) = 0;
    virtual void playSlide() = 0;
    virtual void endSlide() = 0;
    virtual void playBgm() = 0;
    // Lowers the music after a run.
    virtual void pauseBgm() = 0;
    // Silences the sound while the application is inactive, and brings it back.
    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void setMute(bool mute) = 0;

    // Ads.
    virtual void hideBanner() = 0;
    virtual void showBanner() = 0;
    virtual void showInterstitial(int reason) = 0;

    // Analytics (a finished run also reaches the ranking server through addPlayInstance).
    virtual void addPlayInstance(int playCount, int score, int totalScore) = 0;
    virtual void addBestScoreRecord(int playCount, int best) = 0;
    virtual void addRate(bool isYes) = 0;
    virtual void addOpenGC() = 0;

    // The ranking server's user registration.
    virtual void regeistUser() = 0;

    // Rating: the store page; `onFailure` is called on a later turn when it cannot be opened.
    virtual void showRatePanel(std::function<void()> onFailure) = 0;
    // Rating on a desktop: the game's page in the software centre, with `onFailure` as above.
    virtual void showSoftwareCentrePage(std::function<void()> onFailure) = 0;

    // Leaderboard.
    virtual void submitScore(int score) = 0;
    virtual void showLeaderboard() = 0;

protected:
    GameServices() = default;
    GameServices(const GameServices&) = default;
    GameServices& operator=(const GameServices&) = default;
};

}  // namespace game
