#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/app/GameServices.h"

namespace testsupport {

// Header-only: the support library does not link the game.
//
// Game services that only write down each call, as "name" or "name arg arg", in order.
class RecordingGameServices : public game::GameServices {
public:
    std::vector<std::string> calls;

    void playBtn() override { record("playBtn"); }
    void playHit() override { record("playHit"); }
    void playPass() override { record("playPass"); }
    void playGameover(bool isNewRecord) override { record("playGameover", isNewRecord); }
    void playSlide() override { record("playSlide"); }
    void endSlide() override { record("endSlide"); }
    void playBgm() override { record("playBgm"); }
    void pauseBgm() override { record("pauseBgm"); }
    void stop() override { record("stop"); }
    void start() override { record("start"); }
    void setMute(bool mute) override { record("setMute", mute); }
    void hideBanner() override { record("hideBanner"); }
    void showBanner() override { record("showBanner"); }
    void showInterstitial(int reason) override { record("showInterstitial", reason); }
    void addPlayInstance(int playCount, int score, int totalScore) override {
        record("addPlayInstance", playCount, score, totalScore);
    }
    void addBestScoreRecord(int playCount, int best) override { record("addBestScoreRecord", playCount, best); }
    void addRate(bool isYes) override { record("addRate", isYes); }
    void addOpenGC() override { record("addOpenGC"); }
    void regeistUser() override { record("regeistUser"); }
    void showRatePanel() override { record("showRatePanel"); }
    void submitScore(int score) override { record("submitScore", score); }
    void showLeaderboard() override { record("showLeaderboard"); }

private:
    template <class... Args>
    void record(const char* name, Args... args) {
        std::string call = name;
        ((call += " " + std::to_string(args)), ...);
        calls.push_back(std::move(call));
    }
};

// Installs a recording fake for the scope and removes it afterwards.
class InstalledGameServices {
public:
    InstalledGameServices() : services(std::make_shared<RecordingGameServices>()) {
        game::GameServices::install(services);
    }
    ~InstalledGameServices() { game::GameServices::install(nullptr); }
    InstalledGameServices(const InstalledGameServices&) = delete;
    InstalledGameServices& operator=(const InstalledGameServices&) = delete;

    std::vector<std::string>& calls() const { return services->calls; }

    std::shared_ptr<RecordingGameServices> services;
};

}  // namespace testsupport
