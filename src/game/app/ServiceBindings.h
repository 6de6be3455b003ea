#pragma once

#include "game/app/GameServices.h"

namespace game {

// The game's services as start-up installs them: sound through the sound manager, analytics (and,
// with each finished run, the ranking server) through the analytics manager, the user's
// registration through the ranking client, ads through the ad manager, the store page through the
// rating manager, the software centre's page through the installed URL opener and the leaderboard
// through the Game Center manager. Main thread only.
class ServiceBindings : public GameServices {
public:
    void playBtn() override;
    void playHit() override;
    void playPass() override;
    void playGameover(bool isNewRecord) override;
    void playSlide() override;
    void endSlide() override;
    void playBgm() override;
    void pauseBgm() override;
    void stop() override;
    void start() override;
    void setMute(bool mute) override;
    void hideBanner() override;
    void showBanner() override;
    void showInterstitial(int reason) override;
    void addPlayInstance(int playCount, int score, int totalScore) override;
    void addBestScoreRecord(int playCount, int best) override;
    void addRate(bool isYes) override;
    void addOpenGC() override;
    void regeistUser() override;
    void showRatePanel(std::function<void()> onFailure) override;
    void showSoftwareCentrePage(std::function<void()> onFailure) override;
    void submitScore(int score) override;
    void showLeaderboard() override;
};

}  // namespace game
