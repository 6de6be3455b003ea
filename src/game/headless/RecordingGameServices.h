#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/GameServices.h"

namespace game {

// Game services that only write down each call, as "name" or "name arg arg", in order: the
// services of headless runs and of tests. Header-only, so that test support needs no game library.
class RecordingGameServices : public GameServices {
public:
    std::vector<std::string> calls;
    // The failure handed to the last showRatePanel or showSoftwareCentrePage, for a test to call as
    // a page not opened.
    std::function<void()> rateFailure;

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
    void showRatePanel(std::function<void()> onFailure) override {
        rateFailure = std::move(onFailure);
        record("showRatePanel");
    }
    void showSoftwareCentrePage(std::function<void()> onFailure) override {
        rateFailure = std::move(onFailure);
        record("showSoftwareCentrePage");
    }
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

}  // namespace game
