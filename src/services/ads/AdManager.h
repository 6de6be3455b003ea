#pragma once

#include <memory>
#include <string>

namespace services {

class IAne_Ads;

// The game's door to advertising: shows and hides the banner and shows an interstitial at most once
// per interval of the stored settings ("inter_interval" seconds, read at every request), counted
// from start-up and from the last granted request. Active only on iOS: an inactive manager creates
// no ad back end and forwards nothing, though it still keeps the interval's time. The back end
// (and with it the ad extension) is initialised by the first request. Times are read from the
// platform's clock, which never goes backwards. Built by init at start-up. Main thread only.
class AdManager {
public:
    // Makes the manager (replacing any earlier one) with its start time, and, when active, the
    // back end over the ad extension; logs "[ane]AdManager----------OK!" or "...CLOSE!" through
    // yxlog.
    static void init(std::string bannerID, std::string interstitialID, bool isActive);
    // Error with an empty message before init.
    static AdManager& getInstance();
    // Forgets the manager, as before init (the services' shutdown, tests).
    static void reset() noexcept;

    // The least number of seconds between two interstitials: "inter_interval" of the stored
    // settings.
    int MIN_INTER_INTERVAL() const;

    void showBanner();
    void hideBanner();
    // `reason` is not used.
    void showInterstitial(int reason);

    bool active() const noexcept { return isActive; }
    // The back end, null while inactive.
    const std::shared_ptr<IAne_Ads>& backEnd() const noexcept { return ane; }

private:
    AdManager(std::string bannerID, std::string interstitialID, bool isActive);

    // Initialises the back end on the first request.
    void asdf();

    bool isActive = false;
    std::string interstitialID;
    std::string bannerID;
    std::shared_ptr<IAne_Ads> ane;
    // The clock's time of start-up or of the last granted interstitial, in milliseconds.
    double lastAdDate = 0.0;

    static std::unique_ptr<AdManager> instance;
};

}  // namespace services
